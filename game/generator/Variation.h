#pragma once
// The numbers of a template level varied: the weights, bounds and amounts
// its props' overrides write. Only game/generator includes this.

#include <nlohmann/json.hpp>

#include "game/generator/Prng.h"

namespace tare::generator {

// Scales every weight, bound and amount that the level's overrides write by
// one factor for the level (50 % to 115 %) in steps of their greatest common
// divisor, so that they keep their proportions (a pour still fills a glass
// in as many pours) and stay round (a step of 5 or more stays a multiple of
// 5); then about a third of the props' weights move one step up or down, so
// that the sums are new. Zeros stay zeros, a positive number stays at least
// one unit and has no more digits than it had (a badge keeps its width),
// and each prop's bounds keep its weight between them.
void VaryNumbers(nlohmann::ordered_json& level, Prng& rng);

}  // namespace tare::generator
