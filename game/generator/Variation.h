#pragma once
// The numbers of a template level varied: the weights, bounds and amounts
// its props' overrides write. Only game/generator includes this.

#include <nlohmann/json.hpp>

#include "game/generator/Prng.h"

namespace tare::generator {

// Scales every weight, bound and amount that the level's overrides write by
// one factor for the level (50 % to 115 %), moves about half of them a unit
// or two, and rounds them to the level's unit (5 where every one of them is
// a multiple of 5, else 1). Zeros stay zeros, a positive number stays at
// least one unit and has no more digits than it had (a badge keeps its
// width), and each prop's bounds keep its weight between them.
void VaryNumbers(nlohmann::ordered_json& level, Prng& rng);

}  // namespace tare::generator
