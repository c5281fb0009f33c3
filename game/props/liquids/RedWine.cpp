#include "game/props/liquids/RedWine.h"

#include "game/core/DataManager.h"
#include "game/effects/WaterFlow.h"
#include "game/props/liquids/RedWineGlass.h"

namespace tare {

void RedWine::Declare(Fields& f) {
  Prop::Declare(f);
  f("weightReduce_RedWineGlass", weightReduce_RedWineGlass);
  f("target_RedWineGlass", target_RedWineGlass);
  f("redWineFlow", redWineFlow);
  f("redWineGlass", redWineGlass);
}

bool RedWine::Interact(Object& other) {
  if (other.name != DataManager::name_RedWineGlass) return false;
  StartRoutine(PowerWater(target_RedWineGlass, redWineFlow, redWineGlass.get(), weightReduce_RedWineGlass));
  return true;
}

}  // namespace tare
