#pragma once
// How far apart to draw the props on the scale's plate so that none hides
// another: a pair conflicts when one's picture covers a quarter of the
// other's body, when a label covers a quarter of another prop's body, or when
// two labels touch. Conflicting pictures are pushed apart sideways on the
// screen, each half the way, within the plate's width, over a few rounds.
// The layout the game sets (its slots) is the input and stays as it is: the
// result is only where to draw.

#include <optional>
#include <vector>

#include "game/effects/DrawnBounds.h"

namespace tare::present {

struct PlateItem {
  ScreenBox body;
  std::optional<ScreenBox> label;
};

// The sideways shift of each item, in screen pixels, keeping each body
// between plateX0 and plateX1 where it fits (a body already past an edge is
// not pushed further out). `gap` is kept between parted pictures.
std::vector<float> SpreadOnPlate(const std::vector<PlateItem>& items, float plateX0, float plateX1,
                                 float gap);

// Whether two items hide one another as the rule above says.
bool HideOneAnother(const PlateItem& a, const PlateItem& b);

}  // namespace tare::present
