#pragma once
// The daily puzzle's calendar: one level a day, picked from the date alone so
// that every player gets the same level on the same local date, offline. The
// seed is the day's number mixed into 64 bits with integers only (the same on
// every machine and in the browser); the difficulty asked of the generator
// rises through the week, from Monday's easiest to Sunday's hardest.

#include <cstdint>
#include <optional>
#include <string>

namespace tare {

struct CalendarDay {
  int32_t year = 1970, month = 1, day = 1;

  // Days since 1970-01-01 (negative before it).
  int64_t Number() const;
  static CalendarDay FromNumber(int64_t days);
  // "2027-01-03".
  std::string Key() const;
  // 0 Monday .. 6 Sunday.
  int32_t Weekday() const;
  // "YYYY-MM-DD" of a real date (1970..9999), or nothing.
  static std::optional<CalendarDay> Parse(const std::string& text);
  // The player's local date now.
  static CalendarDay Today();

  bool operator==(const CalendarDay& o) const = default;
};

namespace daily {
// The generator's seed for a day.
uint64_t Seed(const CalendarDay& day);
// The difficulty asked for a day, in tenths of the solver's figure.
int32_t DifficultyTenths(const CalendarDay& day);
}  // namespace daily

}  // namespace tare
