// The drawn spread of the props on the scale's plate: pictures that hide one
// another are parted sideways within the plate, and nothing else moves.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/effects/PlateSpread.h"

namespace tare {
namespace {

using present::PlateItem;
using present::ScreenBox;

PlateItem Item(float x0, float y0, float x1, float y1) {
  return PlateItem{ScreenBox{x0, y0, x1, y1}, std::nullopt};
}

PlateItem WithLabel(PlateItem item, float x0, float y0, float x1, float y1) {
  item.label = ScreenBox{x0, y0, x1, y1};
  return item;
}

PlateItem Shifted(const PlateItem& item, float dx) {
  PlateItem out = item;
  out.body.x0 += dx, out.body.x1 += dx;
  if (out.label) out.label->x0 += dx, out.label->x1 += dx;
  return out;
}

TEST(PlateSpread, PartsWhatHidesAndLeavesTheRest) {
  const struct {
    const char* what;
    std::vector<PlateItem> items;
    bool moves;
  } cases[] = {
      {"apart already", {Item(100, 100, 200, 200), Item(300, 100, 400, 200)}, false},
      {"a sliver shared", {Item(100, 100, 200, 200), Item(190, 100, 290, 200)}, false},
      {"one in front of the other", {Item(100, 100, 200, 200), Item(130, 140, 230, 240)}, true},
      {"a label over a body",
       {WithLabel(Item(100, 150, 200, 250), 120, 60, 220, 100), Item(140, 40, 240, 140)},
       true},
      {"two labels touching",
       {WithLabel(Item(100, 150, 150, 200), 90, 100, 190, 130),
        WithLabel(Item(250, 150, 300, 200), 180, 110, 280, 140)},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> shift = present::SpreadOnPlate(c.items, 0.f, 1000.f, 5.f);
    ASSERT_EQ(shift.size(), c.items.size());
    bool moved = false;
    for (float d : shift) moved = moved || d != 0.f;
    EXPECT_EQ(moved, c.moves);
    EXPECT_FALSE(present::HideOneAnother(Shifted(c.items[0], shift[0]), Shifted(c.items[1], shift[1])));
  }
}

// Over many random plates with room enough: no two pictures hide one another
// after the spread, every body that was on the plate stays on it, and items
// move only sideways (the item itself is only shifted).
TEST(PlateSpread, EveryCrowdedPlateWithRoomEndsWithNothingHidden) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> at(0.f, 1.f);
  const float plate0 = 100.f, plate1 = 1100.f;
  for (int round = 0; round < 500; ++round) {
    SCOPED_TRACE(round);
    const int count = 2 + int(at(random) * 3.99f);  // 2 to 5 props
    std::vector<PlateItem> items;
    for (int i = 0; i < count; ++i) {
      const float w = 60.f + 100.f * at(random), h = 60.f + 100.f * at(random);
      const float x = 400.f + 300.f * at(random), y = 300.f + 200.f * at(random);
      PlateItem item = Item(x, y, x + w, y + h);
      if (at(random) < 0.7f) item = WithLabel(item, x + w / 2 - 50.f, y - 40.f, x + w / 2 + 50.f, y - 10.f);
      items.push_back(item);
    }
    const std::vector<float> shift = present::SpreadOnPlate(items, plate0, plate1, 4.f);
    for (int i = 0; i < count; ++i) {
      const PlateItem moved = Shifted(items[size_t(i)], shift[size_t(i)]);
      EXPECT_GE(moved.body.x0, plate0 - 1e-3f);
      EXPECT_LE(moved.body.x1, plate1 + 1e-3f);
      for (int j = i + 1; j < count; ++j)
        EXPECT_FALSE(present::HideOneAnother(moved, Shifted(items[size_t(j)], shift[size_t(j)])))
            << i << " and " << j;
    }
  }
}

}  // namespace
}  // namespace tare
