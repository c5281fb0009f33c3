/*
 * Records a win under the date the level was started for, so a puzzle finished after midnight
 * still counts for its own day.
 */
#include "game/modes/DailyPlay.h"

#include "game/modes/DailyPanel.h"
#include "game/modes/DailyRecord.h"

namespace tare {

void DailyPlay::Won(World& world, int32_t moves, int32_t stars) {
  DailyRecord(world.progress()).Won(day_, {moves, stars});
}

Object* DailyPlay::Home(World& world) {
  DailyPanel* panel = DailyPanel::Of(world);
  return panel ? &panel->object() : nullptr;
}

nlohmann::json DailyPlay::State() const {
  return {{"kind", kind()}, {"date", day_.Key()}};
}

}  // namespace tare
