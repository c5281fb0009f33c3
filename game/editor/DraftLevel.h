#pragma once
// A draft as a level file: the same shape as the content's levels (a "Level"
// root with its Map, one prefab instance per prop), so that it loads, plays,
// is searched and is saved exactly as an authored level is.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/editor/Catalogue.h"
#include "game/editor/LevelCode.h"

namespace tare::editor {

// The table's height at which props rest, and the scale's plate height for its slots.
inline constexpr float kDraftTableY = 4.5f;
inline constexpr float kDraftPlateY = 4.66f;

// The level document of `draft`, with `solution` as its recorded moves
// ([FROM, TO] pairs). Empty, with `error` set, when a prop is not in the
// catalogue or a fixed one is given a weight.
nlohmann::ordered_json DraftDocument(const Draft& draft, const Catalogue& catalogue,
                                     const std::vector<std::pair<std::string, std::string>>& solution,
                                     std::string* error);

// The scale's slots for `count` props that can be put on it, by their id.
std::vector<std::pair<float, float>> PlateSlots(size_t count);

}  // namespace tare::editor
