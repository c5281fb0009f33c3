#include "game/props/liquids/WaterMid.h"

#include "game/core/DataManager.h"
#include "game/effects/WaterFlow.h"
#include "game/props/liquids/LiquidsLocal.h"
#include "game/props/liquids/Water.h"
#include "game/props/liquids/WaterSmall.h"

namespace tare {

void WaterMid::Declare(Fields& f) {
  Prop::Declare(f);
  f("weightReduce_Water", weightReduce_Water);
  f("target_Water", target_Water);
  f("waterFlow", waterFlow);
  f("water", water);
  f("weightReduce_WaterSmall", weightReduce_WaterSmall);
  f("target_WaterSmall", target_WaterSmall);
  f("waterFlow_Small", waterFlow_Small);
  f("waterSmall", waterSmall);
  f("weightReduce_AlcoholBurner", weightReduce_AlcoholBurner);
  f("target_AlcoholBurner", target_AlcoholBurner);
  f("effect_Fire", effect_Fire);
  f("effect_Steam", effect_Steam);
}

bool WaterMid::Interact(Object& other) {
  const std::string& name = other.name;
  if (name == DataManager::name_Water) {
    StartRoutine(PowerWater(target_Water, waterFlow, water.get(), weightReduce_Water));
    return true;
  }
  if (name == DataManager::name_WaterSmall) {
    StartRoutine(PowerWater(target_WaterSmall, waterFlow_Small, waterSmall.get(), weightReduce_WaterSmall));
    return true;
  }
  if (name == DataManager::name_AlcoholBurner) {
    StartRoutine(InteractionAlcoholBurner());
    return true;
  }
  return false;
}

Routine WaterMid::InteractionAlcoholBurner() {
  return liquids::BoilOnBurner(
      *this, {weightReduce_AlcoholBurner, target_AlcoholBurner, effect_Fire, effect_Steam});
}

}  // namespace tare
