#pragma once
// What the game keeps of the daily puzzle, in its own progress store: the
// best result of each day played (fewest moves, then most stars), the streak
// of days won one after another, and the longest streak so far. A day's
// best is kept under "daily/day/YYYY-MM-DD" ({"moves", "stars"}); the
// streak under "daily/streak", the last day won under "daily/last".

#include <cstdint>
#include <optional>
#include <string>

#include "game/modes/DailyCalendar.h"

namespace tare {

class Progress;
class World;

struct DailyResult {
  int32_t moves = 0;
  int32_t stars = 0;
};

class DailyRecord {
 public:
  static constexpr const char* kDayPrefix = "daily/day/";
  static constexpr const char* kStreakKey = "daily/streak";
  static constexpr const char* kBestStreakKey = "daily/bestStreak";
  static constexpr const char* kLastKey = "daily/last";

  explicit DailyRecord(Progress& progress) : progress_(progress) {}

  // A win of `day`'s puzzle: its best kept, the streak carried on (a day
  // after the last won), started again (a gap) or left (the same day).
  void Won(const CalendarDay& day, DailyResult result);
  std::optional<DailyResult> Best(const CalendarDay& day) const;
  // The streak as it stands on `today`: the days won in a row up to today
  // or yesterday; 0 once a day has been missed.
  int32_t Streak(const CalendarDay& today) const;
  int32_t BestStreak() const;

 private:
  Progress& progress_;
};

// The result as a short text to share, with no spoiler of the level:
// "Tare daily 2027-01-03 ★★★ 4 moves" in the language shown (string
// "daily_share"; its {stars} are three marks, the ones won filled).
std::string ShareText(World& world, const CalendarDay& day, DailyResult result);

}  // namespace tare
