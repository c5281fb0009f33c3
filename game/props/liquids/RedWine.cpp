/*
 * Lets a wine bottle pour into its glass: a contact with the name for the wine glass starts the
 * inherited pour routine on the bottle, which gets the authored socket, stream, glass and amount.
 */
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

const InteractionTable& RedWine::Interactions() const {
  // Built once and shared by all bottles, so the handler works on the instance passed in.
  static const InteractionTable table = {
      On<RedWine>(DataManager::name_RedWineGlass, InteractionKind::Pour,
                  [](RedWine& r, Object&) {
                    r.StartRoutine(r.PowerWater(r.target_RedWineGlass, r.redWineFlow, r.redWineGlass.get(),
                                                r.weightReduce_RedWineGlass));
                    return true;
                  }),
  };
  return table;
}

}  // namespace tare
