/*
 * Turns dates into day numbers and back with integer arithmetic, and derives the daily puzzle's
 * seed and difficulty from them. Number and FromNumber are inverses, with 1970-01-01 as day 0;
 * Weekday and Seed both start from Number. Parse accepts only what Key would write for a real date
 * from 1970 on.
 */
#include "game/modes/DailyCalendar.h"

#include <cstdio>
#include <ctime>

namespace tare {

namespace {

// Days from a date of the proleptic Gregorian calendar, in whole 400-year eras.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days before the month, from March: April (1) gives 155 / 5 = 31, May (2) gives 308 / 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool Leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysIn(int32_t y, int32_t m) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

// Each step can be undone on 64 bits, so two different days never share a seed.
uint64_t SplitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

int64_t CalendarDay::Number() const { return DaysFromCivil(year, month, day); }

CalendarDay CalendarDay::FromNumber(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
  // 145999 gives year 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {int32_t(yoe + era * 400 + (m <= 2)), int32_t(m), int32_t(d)};
}

std::string CalendarDay::Key() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(year), int(month), int(day));
  return text;
}

// 1970-01-01 was a Thursday (3 when Monday is 0).
int32_t CalendarDay::Weekday() const {
  // The remainder keeps the sign of a date before 1970: day -4 gives -1, which becomes 6, a
  // Sunday.
  const int64_t w = (Number() + 3) % 7;
  return int32_t(w < 0 ? w + 7 : w);
}

std::optional<CalendarDay> CalendarDay::Parse(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Digits are checked first, so stoi meets no sign, space or letter and cannot throw.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const CalendarDay day{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
  // The month is tested before DaysIn, which uses it as an index.
  if (day.year < 1970 || day.month < 1 || day.month > 12 || day.day < 1 || day.day > DaysIn(day.year, day.month))
    return std::nullopt;
  return day;
}

CalendarDay CalendarDay::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace daily {

uint64_t Seed(const CalendarDay& day) {
  // "taredaly" in ASCII: the daily seeds are a stream of their own.
  return SplitMix(uint64_t(day.Number()) ^ 0x7461726564616c79ull);
}

int32_t DifficultyTenths(const CalendarDay& day) {
  static constexpr int32_t kByWeekday[] = {40, 48, 56, 64, 72, 80, 88};  // Monday .. Sunday
  return kByWeekday[day.Weekday()];
}

}  // namespace daily

}  // namespace tare
