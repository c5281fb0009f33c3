// The daily puzzle's calendar and records: a date gives the same seed and
// difficulty everywhere, the week grows harder towards its end, the streak
// counts days won one after another, a day keeps its best, and the shared
// text says the result and nothing of the level.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/storage/Storage.h"
#include "game/modes/DailyCalendar.h"
#include "game/modes/DailyRecord.h"
#include "tests/support/GameSession.h"

namespace tare {
namespace {

TEST(DailyCalendar, DatesCountWeekdaysAndReadBackAlike) {
  const struct {
    const char* key;
    int64_t number;
    int32_t weekday;
  } cases[] = {
      {"1970-01-01", 0, 3}, {"2000-02-29", 11016, 1}, {"2027-01-03", 20821, 6},
      {"2027-01-04", 20822, 0}, {"2028-12-31", 21549, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::optional<CalendarDay> day = CalendarDay::Parse(c.key);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->Number(), c.number);
    EXPECT_EQ(day->Weekday(), c.weekday);
    EXPECT_EQ(day->Key(), c.key);
  }
  // Every day of a century and a half reads back, one after another.
  for (int64_t n = 0; n < 55000; ++n) {
    const CalendarDay day = CalendarDay::FromNumber(n);
    ASSERT_EQ(day.Number(), n);
    ASSERT_EQ(CalendarDay::Parse(day.Key()), day) << day.Key();
  }
  for (const char* bad : {"", "2027-1-03", "2027-02-29", "2027-13-01", "2027-00-10", "1969-12-31", "2027-01-3x",
                          "2027/01/03", "20270-01-03"})
    EXPECT_FALSE(CalendarDay::Parse(bad)) << bad;
}

// One level a day: the seeds of a year are all different, fixed by the date
// alone, and the difficulty asked climbs from Monday to Sunday.
TEST(DailyCalendar, EachDayHasItsSeedAndTheWeekGrowsHarder) {
  EXPECT_EQ(daily::Seed(*CalendarDay::Parse("2027-01-03")), 0x8e5fcf5e4539df7aull)
      << "a day's seed is part of what every player shares: keep it";
  std::set<uint64_t> seeds;
  const int64_t monday = CalendarDay::Parse("2027-01-04")->Number();
  for (int64_t n = monday; n < monday + 364; ++n) seeds.insert(daily::Seed(CalendarDay::FromNumber(n)));
  EXPECT_EQ(seeds.size(), 364u);
  for (int64_t n = monday; n < monday + 6; ++n)
    EXPECT_LT(daily::DifficultyTenths(CalendarDay::FromNumber(n)), daily::DifficultyTenths(CalendarDay::FromNumber(n + 1)));
  EXPECT_EQ(daily::DifficultyTenths(CalendarDay::FromNumber(monday + 7)), daily::DifficultyTenths(CalendarDay::FromNumber(monday)));
}

TEST(DailyRecord, TheStreakCountsDaysInARowAndEachDayKeepsItsBest) {
  Progress progress;
  DailyRecord record(progress);
  const CalendarDay d1 = *CalendarDay::Parse("2027-01-03");
  auto day = [&](int64_t after) { return CalendarDay::FromNumber(d1.Number() + after); };
  EXPECT_EQ(record.Streak(d1), 0);
  EXPECT_FALSE(record.Best(d1));

  record.Won(d1, {6, 2});
  record.Won(d1, {4, 3});
  record.Won(d1, {5, 3});  // a worse replay keeps the best
  EXPECT_EQ(record.Best(d1)->moves, 4);
  EXPECT_EQ(record.Best(d1)->stars, 3);
  EXPECT_EQ(record.Streak(d1), 1) << "a day won twice counts once";

  record.Won(day(1), {3, 3});
  record.Won(day(2), {3, 3});
  EXPECT_EQ(record.Streak(day(2)), 3);
  EXPECT_EQ(record.Streak(day(3)), 3) << "the streak stands through the next day, not yet played";
  EXPECT_EQ(record.Streak(day(4)), 0) << "a day missed ends it";
  record.Won(day(5), {3, 3});
  EXPECT_EQ(record.Streak(day(5)), 1);
  EXPECT_EQ(record.BestStreak(), 3);

  // A damaged record reads as no record, never as a crash or a negative.
  progress.SetText(DailyRecord::kLastKey, "yesterday");
  progress.SetDocument(std::string(DailyRecord::kDayPrefix) + day(1).Key(), {{"moves", "four"}});
  EXPECT_EQ(record.Streak(day(5)), 0);
  EXPECT_FALSE(record.Best(day(1)));
}

TEST(DailyRecord, TheSharedTextSaysTheDayTheStarsAndTheMoves) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tare_daily_" + std::to_string(::getpid()))).string();
  test::Session s(dir, false);
  ASSERT_TRUE(s.booted());
  const CalendarDay day = *CalendarDay::Parse("2027-01-03");
  EXPECT_EQ(ShareText(s.world(), day, {4, 3}), "Tare daily 2027-01-03 ★★★ 4 moves");
  EXPECT_EQ(ShareText(s.world(), day, {1, 2}), "Tare daily 2027-01-03 ★★☆ 1 move");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tare
