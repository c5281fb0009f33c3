#include "game/props/fruit/WatermelonQuarter.h"

namespace tare {

bool WatermelonQuarter::Interact(Object& /*other*/) { return false; }

}  // namespace tare
