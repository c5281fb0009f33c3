#pragma once
// The families a player meets (docs/levels.md's Family column), by
// interaction kind. Melting and drying are heat or liquid work depending on
// the tool: with a flamethrower in the level they count as fire. Only
// game/generator includes this.

#include <string>
#include <vector>

namespace tare::generator {

inline constexpr const char* kFamilies[] = {"liquids", "fire", "tools", "fruit"};

// The families of `kinds` in order of first use, without repeats.
std::vector<std::string> FamiliesOfKinds(const std::vector<std::string>& kinds, bool flamethrower);

}  // namespace tare::generator
