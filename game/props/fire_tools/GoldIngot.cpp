#include "game/props/fire_tools/GoldIngot.h"

namespace tare {

void GoldIngot::Declare(Fields& f) {
  Prop::Declare(f);
  f("goldDust", goldDust);
}

bool GoldIngot::Interact(Object& /*other*/) { return false; }

}  // namespace tare
