#pragma once
// The daily puzzle in play: the day's made level, its win kept as the day's
// best (fewest moves, then most stars) and the streak carried on (DailyRecord),
// never in the list's "Map" or "Level". NEXT and the way back lead to the
// daily panel, where the result can be shared.

#include "game/modes/BuiltLevel.h"
#include "game/modes/DailyCalendar.h"
#include "game/modes/PlayMode.h"

namespace tare {

class DailyPlay : public PlayMode {
 public:
  DailyPlay(CalendarDay day, BuiltLevel level) : day_(day), level_(std::move(level)) {}
  const char* kind() const override { return "daily"; }
  Map* Template(World&) override { return level_.map(); }
  void Won(World& world, int32_t moves, int32_t stars) override;
  Object* Home(World& world) override;
  nlohmann::json State() const override;

 private:
  CalendarDay day_;
  BuiltLevel level_;
};

}  // namespace tare
