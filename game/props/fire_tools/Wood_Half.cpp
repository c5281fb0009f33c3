#include "game/props/fire_tools/Wood_Half.h"

namespace tare {

bool Wood_Half::Interact(Object& /*other*/) { return false; }

}  // namespace tare
