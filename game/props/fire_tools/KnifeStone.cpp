#include "game/props/fire_tools/KnifeStone.h"

namespace tare {

bool KnifeStone::Interact(Object& /*other*/) { return false; }

}  // namespace tare
