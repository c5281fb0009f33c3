#pragma once
// The layout of a template level varied: mirrored across the table's middle
// (the plane x = 10 through the scale), rest places, slots and the poses of
// the objects the level file writes alike. Only game/generator includes this.

#include <nlohmann/json.hpp>

namespace tare::generator {

// The table's middle, in hundredths: the scale and its single-prop point lie on it.
inline constexpr int64_t kMirrorAxisHundredths = 1000;

// Mirrors the level in place. Positions are mirrored in decimal, as their
// text reads (x becomes 20 - x digit for digit, no float arithmetic), and a
// pose's turns about y and z change sign (a mirror keeps turns about x).
// Objects inside a prefab keep their own layout: a prop is placed mirrored,
// not drawn mirrored.
void MirrorLayout(nlohmann::ordered_json& level);

}  // namespace tare::generator
