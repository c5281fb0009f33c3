#pragma once
// Stars for a won level, and the best kept per level template.
//
// Three stars for a win in the level's shortest number of moves (the length
// of its recorded solution, which the content check holds to a shortest one),
// two within two moves more, one otherwise. Moves are counted by the drag
// input (PlayerOperation::CountMove). The best is kept in the game's progress
// store under "Stars" + the template's index; 0, the missing value, means
// never won.

#include <cstdint>
#include <string>

#include "engine/storage/Storage.h"

namespace tare::stars {

constexpr int32_t kMost = 3;
// Moves beyond the shortest that still earn two stars.
constexpr int32_t kSlack = 2;
// The family of progress keys: "Stars" + a template's index.
constexpr const char* kKeyPrefix = "Stars";

int32_t For(int32_t moves, int32_t shortest);
std::string Key(int32_t mapIndex);
int32_t Best(const Progress& progress, int32_t mapIndex);
// Keeps the better of the stored best and `earned`; returns the best now.
int32_t Record(Progress& progress, int32_t mapIndex, int32_t earned);

}  // namespace tare::stars
