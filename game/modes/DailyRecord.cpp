/*
 * Keeps each day's best result and the streak of days won in the progress store. Won writes both,
 * while Best and Streak read them back and tolerate missing or malformed values. The streak is
 * stored as of the last day won, so Streak must weigh it against today's date.
 */
#include "game/modes/DailyRecord.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/storage/Storage.h"
#include "game/ui/Language.h"

namespace tare {

void DailyRecord::Won(const CalendarDay& day, DailyResult result) {
  StoreBatch batch(progress_);
  const std::optional<DailyResult> best = Best(day);
  // Moves outrank stars: 4 moves with 2 stars replaces 5 moves with 3. This comes before the
  // streak's early returns, so an earlier day's best is still kept.
  if (!best || result.moves < best->moves || (result.moves == best->moves && result.stars > best->stars))
    progress_.SetDocument(kDayPrefix + day.Key(), {{"moves", result.moves}, {"stars", result.stars}});

  const std::optional<CalendarDay> last = CalendarDay::Parse(progress_.GetText(kLastKey));
  if (last && *last == day) return;
  if (last && last->Number() > day.Number()) return;  // a day before the last won: the streak stands
  // After a win on 2027-01-03, one on 01-04 adds 1 and one on 01-05 starts again at 1.
  const int32_t streak = last && last->Number() + 1 == day.Number() ? progress_.GetInt(kStreakKey) + 1 : 1;
  progress_.SetInt(kStreakKey, streak);
  progress_.SetText(kLastKey, day.Key());
  if (streak > progress_.GetInt(kBestStreakKey)) progress_.SetInt(kBestStreakKey, streak);
}

std::optional<DailyResult> DailyRecord::Best(const CalendarDay& day) const {
  const nlohmann::json doc = progress_.GetDocument(kDayPrefix + day.Key());
  // Without a whole number of moves the day counts as not won; missing stars only read as 0.
  if (!doc.is_object() || !doc.contains("moves") || !doc["moves"].is_number_integer()) return std::nullopt;
  DailyResult r;
  r.moves = std::max(0, doc["moves"].get<int32_t>());
  r.stars = doc.contains("stars") && doc["stars"].is_number_integer() ? std::clamp(doc["stars"].get<int32_t>(), 0, 3) : 0;
  return r;
}

int32_t DailyRecord::Streak(const CalendarDay& today) const {
  const std::optional<CalendarDay> last = CalendarDay::Parse(progress_.GetText(kLastKey));
  if (!last) return 0;
  const int64_t gap = today.Number() - last->Number();
  // Yesterday's win still holds the streak, as today can yet be won. A last win later than `today`
  // gives 0.
  return gap == 0 || gap == 1 ? std::max(0, progress_.GetInt(kStreakKey)) : 0;
}

int32_t DailyRecord::BestStreak() const { return std::max(0, progress_.GetInt(kBestStreakKey)); }

std::string ShareText(World& world, const CalendarDay& day, DailyResult result) {
  std::string marks;
  for (int32_t i = 0; i < 3; ++i) marks += i < result.stars ? "★" : "☆";
  return Language::Format(world, "daily_share", {{"date", day.Key()}, {"stars", marks}, {"n", std::to_string(result.moves)}},
                          result.moves);
}

}  // namespace tare
