#include "game/props/liquids/WaterSmall.h"

#include "game/core/DataManager.h"
#include "game/effects/WaterFlow.h"
#include "game/props/liquids/Water.h"
#include "game/props/liquids/WaterMid.h"

namespace tare {

void WaterSmall::Declare(Fields& f) {
  Prop::Declare(f);
  f("weightReduce_Water", weightReduce_Water);
  f("target_Water", target_Water);
  f("waterFlow", waterFlow);
  f("water", water);
  f("weightReduce_WaterMid", weightReduce_WaterMid);
  f("target_WaterMid", target_WaterMid);
  f("waterFlow_Mid", waterFlow_Mid);
  f("waterMid", waterMid);
}

bool WaterSmall::Interact(Object& other) {
  const std::string& name = other.name;
  if (name == DataManager::name_Water) {
    StartRoutine(PowerWater(target_Water, waterFlow, water.get(), weightReduce_Water));
    return true;
  }
  if (name == DataManager::name_WaterMid) {
    StartRoutine(PowerWater(target_WaterMid, waterFlow_Mid, waterMid.get(), weightReduce_WaterMid));
    return true;
  }
  return false;
}

}  // namespace tare
