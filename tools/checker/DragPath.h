#pragma once
// A drag walked on screen, for the design rule that no drag crosses what
// would take the held prop on its way: the finger goes in a straight line
// from the held prop's centre to the target's, the prop follows it as the
// drag input moves it (PlayerOperation::DragPoint), and the walk names the
// first collider the prop's box comes to touch. Only tools/checker includes this.

#include <vector>

#include "engine/physics/Physics.h"
#include "tools/checker/ViewGeometry.h"

namespace tare::framing {

// The first of `targets` and `obstacles` that the held prop's box comes to
// touch on the drag from where it stands towards the centre of `toward` (a
// prop's collider or the scale's trigger), at the view's aspect class; null
// when it touches none. A box it already touches where it stands is no
// contact that begins (the trigger pass never begins it), so it is passed by.
const BoxCollider* FirstTouched(const View& view, Object& held, const BoxCollider& toward,
                                const std::vector<const BoxCollider*>& colliders, float moveHeight);

}  // namespace tare::framing
