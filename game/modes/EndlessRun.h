#pragma once
// The endless list: generated levels, one after another on a difficulty
// curve that climbs from the middle of the hand-made list's range to its
// hardest and stays there. Level n is made from a seed of its own
// (EndlessRun::Seed), so the list is the same for every player; a seed the
// generator cannot make a proven level of is passed over. Its place and
// what it has won are kept in the progress store ("endless/next", the level
// to play; "endless/won", levels won; "endless/stars", stars won).

#include <cstdint>

#include "game/modes/LevelMaker.h"

namespace tare {

class Progress;

namespace endless {

inline constexpr const char* kNextKey = "endless/next";
inline constexpr const char* kWonKey = "endless/won";
inline constexpr const char* kStarsKey = "endless/stars";
// Levels ordered ahead of the one in play.
inline constexpr int32_t kAhead = 2;

uint64_t Seed(int32_t level);
int32_t DifficultyTenths(int32_t level);
LevelOrder OrderFor(int32_t level);
// Orders the level to play and the ones after it.
void OrderAhead(LevelMaker& maker, int32_t from);

}  // namespace endless
}  // namespace tare
