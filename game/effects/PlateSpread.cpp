#include "game/effects/PlateSpread.h"

#include <algorithm>
#include <cmath>

namespace tare::present {

namespace {

constexpr float kPlateCover = 0.25f;  // of the covered body's area
constexpr int kPlateRounds = 16;

ScreenBox Shifted(const ScreenBox& b, float dx) {
  return {b.x0 + dx, b.y0, b.x1 + dx, b.y1};
}

PlateItem ShiftedItem(const PlateItem& item, float dx) {
  PlateItem out{Shifted(item.body, dx), std::nullopt};
  if (item.label) out.label = Shifted(*item.label, dx);
  return out;
}

bool Covers(const ScreenBox& over, const ScreenBox& body) {
  return body.area() > 0.f && over.Shared(body) > kPlateCover * body.area();
}

// How far apart sideways the two must go for the boxes that conflict to
// stand clear of each other, gap included.
float Overlap(const ScreenBox& a, const ScreenBox& b, float gap) {
  return std::max(0.f, std::min(a.x1, b.x1) - std::max(a.x0, b.x0) + gap);
}

float NeededApart(const PlateItem& a, const PlateItem& b, float gap) {
  float need = 0.f;
  if (Covers(a.body, b.body) || Covers(b.body, a.body)) need = std::max(need, Overlap(a.body, b.body, gap));
  if (a.label && Covers(*a.label, b.body)) need = std::max(need, Overlap(*a.label, b.body, gap));
  if (b.label && Covers(*b.label, a.body)) need = std::max(need, Overlap(*b.label, a.body, gap));
  if (a.label && b.label && a.label->Overlaps(*b.label))
    need = std::max(need, Overlap(*a.label, *b.label, gap));
  return need;
}

// The shift kept within the plate: a body that fits stays inside it.
float WithinPlate(const ScreenBox& body, float shift, float x0, float x1) {
  if (body.width() > x1 - x0) return shift;
  const float lo = std::min(0.f, x0 - body.x0), hi = std::max(0.f, x1 - body.x1);
  return std::clamp(shift, lo, hi);
}

}  // namespace

bool HideOneAnother(const PlateItem& a, const PlateItem& b) {
  return NeededApart(a, b, 0.f) > 0.f;
}

std::vector<float> SpreadOnPlate(const std::vector<PlateItem>& items, float plateX0, float plateX1,
                                 float gap) {
  std::vector<float> shift(items.size(), 0.f);
  for (int round = 0; round < kPlateRounds; ++round) {
    bool moved = false;
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const PlateItem a = ShiftedItem(items[i], shift[i]), b = ShiftedItem(items[j], shift[j]);
        const float need = NeededApart(a, b, gap);
        if (need <= 0.f) continue;
        // The one further left goes left; equal centres part by list order.
        const float side = a.body.center().x <= b.body.center().x ? -1.f : 1.f;
        shift[i] += WithinPlate(a.body, side * need * 0.5f, plateX0, plateX1);
        shift[j] += WithinPlate(b.body, -side * need * 0.5f, plateX0, plateX1);
        moved = true;
      }
    if (!moved) break;
  }
  return shift;
}

}  // namespace tare::present
