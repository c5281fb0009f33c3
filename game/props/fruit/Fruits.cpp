#include "game/props/fruit/Fruits.h"

namespace tare {

bool Fruits::Interact(Object& /*other*/) { return false; }

}  // namespace tare
