/*
 * Lets the medium glass pour into either of two other glasses or boil on a burner. The touched
 * object's name picks the table entry. A pour passes its link to PowerWater, and boiling runs the
 * same routine as for Water, so a change there affects both glasses.
 */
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

const InteractionTable& WaterMid::Interactions() const {
  using K = InteractionKind;
  // Shared by every WaterMid, hence handlers without captures.
  static const InteractionTable table = {
      On<WaterMid>(DataManager::name_Water, K::Pour,
                   [](WaterMid& w, Object&) {
                     w.StartRoutine(
                         w.PowerWater(w.target_Water, w.waterFlow, w.water.get(), w.weightReduce_Water));
                     return true;
                   }),
      On<WaterMid>(DataManager::name_WaterSmall, K::Pour,
                   [](WaterMid& w, Object&) {
                     // Pose, stream, receiver and limit must come from the same link; mixed up,
                     // the glass would tilt over one receiver and fill another.
                     w.StartRoutine(w.PowerWater(w.target_WaterSmall, w.waterFlow_Small, w.waterSmall.get(),
                                                 w.weightReduce_WaterSmall));
                     return true;
                   }),
      On<WaterMid>(DataManager::name_AlcoholBurner, K::Boil,
                   [](WaterMid& w, Object&) {
                     w.StartRoutine(w.InteractionAlcoholBurner());
                     return true;
                   }),
  };
  return table;
}

// Returns the shared routine, which keeps its own copy of the link built here.
Routine WaterMid::InteractionAlcoholBurner() {
  return liquids::BoilOnBurner(*this,
                               {weightReduce_AlcoholBurner, target_AlcoholBurner, effect_Fire, effect_Steam});
}

}  // namespace tare
