#include "game/props/fire_tools/Plank.h"

namespace tare {

bool Plank::Interact(Object& /*other*/) { return false; }

}  // namespace tare
