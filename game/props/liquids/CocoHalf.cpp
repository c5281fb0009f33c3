#include "game/props/liquids/CocoHalf.h"

#include "game/core/DataManager.h"
#include "game/effects/WaterFlow.h"
#include "game/props/liquids/Water.h"

namespace tare {

void CocoHalf::Declare(Fields& f) {
  Prop::Declare(f);
  f("weightReduce_CocoHalf", weightReduce_CocoHalf);
  f("target_CocoHalf", target_CocoHalf);
  f("cocoHalfOther", cocoHalfOther);
  f("coconutJuiceFlow", coconutJuiceFlow);
  f("weightReduce_GlassCoconutJuice", weightReduce_GlassCoconutJuice);
  f("target_GlassCoconutJuice", target_GlassCoconutJuice);
  f("glass_CoconutJuice", glass_CoconutJuice);
  f("coconutJuiceFlow_Glass", coconutJuiceFlow_Glass);
}

bool CocoHalf::Interact(Object& other) {
  const std::string& name = other.name;
  if (name == DataManager::name_CocoHalf) {
    StartRoutine(PowerWater(target_CocoHalf, coconutJuiceFlow, cocoHalfOther.get(), weightReduce_CocoHalf));
    return true;
  }
  if (name == DataManager::name_GlassCoconutJuice) {
    StartRoutine(PowerWater(target_GlassCoconutJuice, coconutJuiceFlow_Glass, glass_CoconutJuice.get(),
                            weightReduce_GlassCoconutJuice));
    return true;
  }
  return false;
}

}  // namespace tare
