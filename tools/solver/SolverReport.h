#pragma once
// The solver's findings per level, and their text and JSON forms.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"
#include "game/solver/Analysis.h"

namespace tare {

struct SolveTarget {
  int number = 0;    // place in the play list, from 1 (0: a level outside it)
  std::string file;  // as the content folder names it
  Object* level = nullptr;
};

struct LevelResult {
  SolveTarget target;
  solver::LevelAnalysis analysis;
  std::string error;  // why the level could not be searched
};

// The state budget of `tare --solve` and of the content checker's rules.
inline constexpr size_t kSolveStates = 20000;
// The most props (hidden pieces included) a level may hold for the checker
// to prove it: its search, its framing rules' play of every drag and its
// layout rules stay bounded in time and memory (tools/checker).
inline constexpr size_t kMaxLevelProps = 64;

// Searches each level in a sandbox of its own (the scene of `world` stays as it is).
std::vector<LevelResult> SolveLevels(World& world, const std::vector<SolveTarget>& targets);
std::string ReportText(const std::vector<LevelResult>& results);
nlohmann::json ReportJson(const std::vector<LevelResult>& results);

// Paths of the scene's own objects: move names must not collide with them.
std::vector<std::string> ScenePaths(World& world);

}  // namespace tare
