/*
 * Adds the dust reference to the fields a Prop declares.
 */
#include "game/props/fire_tools/GoldIngot.h"

namespace tare {

void GoldIngot::Declare(Fields& f) {
  Prop::Declare(f);
  f("goldDust", goldDust);
}

}  // namespace tare
