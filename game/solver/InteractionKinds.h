#pragma once
// What kind of interaction a drag starts: the label that the solver's report
// and the content rules speak of ("pour", "boil", "burn" ...), and "scale"
// for a drag onto the scale or off it.

#include <string>

#include "engine/scene/Scene.h"
#include "game/play/Prop.h"

namespace tare::solver {

inline constexpr const char* kScaleKind = "scale";

// The kind of the entry that the held prop's class has for the partner's
// name; empty when it has none.
std::string InteractionKind(const Prop& held, const Object& partner);

}  // namespace tare::solver
