#include "game/modes/EndlessRun.h"

#include <algorithm>

namespace tare::endless {

uint64_t Seed(int32_t level) {
  // "tareloop" in ASCII: a stream of seeds apart from the daily puzzle's.
  uint64_t x = uint64_t(uint32_t(level)) ^ 0x746172656c6f6f70ull;
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

int32_t DifficultyTenths(int32_t level) { return std::min(100, 60 + 2 * std::max(0, level)); }

LevelOrder OrderFor(int32_t level) { return {Seed(level), DifficultyTenths(level)}; }

void OrderAhead(LevelMaker& maker, int32_t from) {
  for (int32_t i = 0; i <= kAhead; ++i) maker.Order(OrderFor(from + i));
}

}  // namespace tare::endless
