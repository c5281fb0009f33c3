/*
 * Lets the small glass pour into either of two other glasses. The table matches the touched
 * object's name and starts PowerWater with that link's pose, stream, receiver and limit; the class
 * adds no routine of its own.
 */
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
  // The stream without a suffix belongs to the link to Water, the one ending in _Mid to the medium
  // glass.
  f("waterFlow", waterFlow);
  f("water", water);
  f("weightReduce_WaterMid", weightReduce_WaterMid);
  f("target_WaterMid", target_WaterMid);
  f("waterFlow_Mid", waterFlow_Mid);
  f("waterMid", waterMid);
}

const InteractionTable& WaterSmall::Interactions() const {
  using K = InteractionKind;
  // Built on first use and shared by every WaterSmall.
  static const InteractionTable table = {
      On<WaterSmall>(DataManager::name_Water, K::Pour,
                     [](WaterSmall& w, Object&) {
                       w.StartRoutine(
                           w.PowerWater(w.target_Water, w.waterFlow, w.water.get(), w.weightReduce_Water));
                       return true;
                     }),
      On<WaterSmall>(DataManager::name_WaterMid, K::Pour,
                     [](WaterSmall& w, Object&) {
                       w.StartRoutine(w.PowerWater(w.target_WaterMid, w.waterFlow_Mid, w.waterMid.get(),
                                                   w.weightReduce_WaterMid));
                       return true;
                     }),
  };
  return table;
}

}  // namespace tare
