#include "game/core/Stars.h"

#include <algorithm>

namespace tare::stars {

int32_t For(int32_t moves, int32_t shortest) {
  if (moves <= shortest) return kMost;
  if (moves <= shortest + kSlack) return kMost - 1;
  return 1;
}

std::string Key(int32_t mapIndex) { return kKeyPrefix + std::to_string(mapIndex); }

int32_t Best(const Progress& progress, int32_t mapIndex) {
  return std::clamp(progress.GetInt(Key(mapIndex)), 0, kMost);
}

// Written only when it improves, so a replay never lowers the record and an
// equal win costs no write.
int32_t Record(Progress& progress, int32_t mapIndex, int32_t earned) {
  const int32_t best = Best(progress, mapIndex);
  if (mapIndex < 0 || earned <= best) return best;
  progress.SetInt(Key(mapIndex), std::min(earned, kMost));
  return std::min(earned, kMost);
}

}  // namespace tare::stars
