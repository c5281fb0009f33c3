#include "game/props/fire_tools/BaseballBat.h"

namespace tare {

bool BaseballBat::Interact(Object& /*other*/) { return false; }

}  // namespace tare
