#pragma once
// A half piece of wood. Passive in contact: dropped onto any prop it pauses
// and snaps back. The flamethrower chars it (recognising it by the name
// "WoodHalf"); the axe's first scheme opens two of them out of the whole wood.
//
// Content: the object is named "WoodHalf", tagged "Prop", with a trigger box,
// a MeshRenderer on its own object (the flamethrower replaces its material)
// and its own weight badge (`canvasWeight`, a child of the half, since a badge
// shows the weight of the prop above it). As one of the whole wood's first
// two children (the axe's scheme 1), its collider and badge are authored off:
// the split turns them on. No fields of its own.

#include "game/play/Prop.h"

namespace tare {

class Wood_Half : public Prop {
  TARE_COMPONENT(Wood_Half)

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
