/*
 * Gives a coconut half its two pours. Each table row starts the same PowerWater routine and
 * differs only in the socket, stream, receiver and weight limit it passes.
 */
#include "game/props/liquids/CocoHalf.h"

#include "game/core/DataManager.h"
#include "game/effects/WaterFlow.h"
#include "game/props/liquids/Water.h"

namespace tare {

// Two groups of four, one per table row: first the link to the other half, then the link to the
// glass.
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

const InteractionTable& CocoHalf::Interactions() const {
  using K = InteractionKind;
  static const InteractionTable table = {
      On<CocoHalf>(DataManager::name_CocoHalf, K::Pour,
                   [](CocoHalf& c, Object&) {
                     // The receiver is the authored `cocoHalfOther`, not the touched object, which
                     // the handler ignores.
                     c.StartRoutine(c.PowerWater(c.target_CocoHalf, c.coconutJuiceFlow, c.cocoHalfOther.get(),
                                                 c.weightReduce_CocoHalf));
                     return true;
                   }),
      On<CocoHalf>(DataManager::name_GlassCoconutJuice, K::Pour,
                   [](CocoHalf& c, Object&) {
                     // The glass link has its own stream, so each pour shows the one authored for
                     // its socket.
                     c.StartRoutine(c.PowerWater(c.target_GlassCoconutJuice, c.coconutJuiceFlow_Glass,
                                                 c.glass_CoconutJuice.get(),
                                                 c.weightReduce_GlassCoconutJuice));
                     return true;
                   }),
  };
  return table;
}

}  // namespace tare
