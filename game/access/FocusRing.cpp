/*
 * Draws the focus as eight plain image bars, four dark ones under four bright ones. Each late
 * frame, Around looks the focus up in KeyboardPlay's items and gives a rect in screen pixels;
 * Place converts it to reference units and lays the bars. The bars are made once, on the first
 * late frame, and afterwards only moved, shown or hidden.
 */
#include "game/access/FocusRing.h"

#include <algorithm>

#include "game/access/AccessLocal.h"

namespace tare {

namespace {

// A button at least this share of the screen is an overlay: ringed around its label.
constexpr float kRingOverlayShare = 0.6f;

const Text* RingLabelOf(const Object& o) {
  for (Object* child : o.children()) {
    if (!child->activeInHierarchy()) continue;
    if (const Text* t = child->Get<Text>()) return t;
    if (const Text* t = RingLabelOf(*child)) return t;
  }
  return nullptr;
}

}  // namespace

void FocusRing::Declare(Fields& f) {
  Component::Declare(f);
  f("keyboard", keyboard);
  f("padding", padding);
  f("thickness", thickness);
  f("edge", edge);
  f("color", color);
  f("edgeColor", edgeColor);
}

bool FocusRing::Around(Rect* out) const {
  const KeyboardPlay* keys = keyboard.get();
  if (!keys || !keys->ringShown() || !keys->focus()) return false;
  for (const AccessItem& item : keys->items()) {
    // A focus that is not among the current items finds no match here, so the ring hides until it
    // is one again.
    if (item.object != keys->focus()) continue;
    Rect r = item.rect;
    const Screen& s = world().screen();
    const Object* o = item.object.get();
    // On a 1000 by 500 screen the limit is 300000 square pixels. Without an active label below it,
    // the item keeps its own rect.
    if (o && r.w * r.h >= kRingOverlayShare * float(s.width) * float(s.height))
      if (const Text* label = RingLabelOf(*o))
        if (const RectTransform* rt = label->object().Get<RectTransform>()) r = rt->screenRect();
    *out = r;
    return true;
  }
  return false;
}

void FocusRing::OnLateFrame() {
  if (_bars.empty()) Build();
  Rect around;
  const bool shown = Around(&around);
  for (const Ref<Image>& bar : _bars)
    if (Image* image = bar.get()) image->object().SetActive(shown);
  if (shown) Place(around);
}

void FocusRing::Build() {
  for (int i = 0; i < 8; ++i) {
    Object& o = world().CreateObject(i < 4 ? "RingEdge" : "Ring", &object());
    auto& rt = o.Add<RectTransform>();
    // With anchors and pivot at zero, anchoredPosition is the bar's lower-left corner measured
    // from the parent's, as Place expects.
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.f);
    auto& image = o.Add<Image>();
    image.sprite = "white";
    image.color = i < 4 ? edgeColor : color;
    image.raycastTarget = false;
    _bars.push_back(Ref<Image>(&image));
  }
}

// Four bars round the rect, in this object's reference units (y up, from
// the lower-left corner of the screen).
void FocusRing::Place(const Rect& around) {
  const float scale = std::max(access::UiScale(world()), 1e-6f);
  const float screenH = float(world().screen().height) / scale;
  const float x0 = around.x / scale - padding, x1 = (around.x + around.w) / scale + padding;
  // Item rects count y downwards, so the flip makes the rect's bottom the lower value. With a
  // screen 500 units high, scale 2, y 200, height 100 and padding 14, y0 is 336 and y1 is 414.
  const float y0 = screenH - (around.y + around.h) / scale - padding,
              y1 = screenH - around.y / scale + padding;
  auto put = [&](size_t i, float t, float grow) {
    const float a = x0 - grow, b = x1 + grow, c = y0 - grow, d = y1 + grow;
    const Vec2 pos[4] = {{a, d - t}, {a, c}, {a, c}, {b - t, c}};
    const Vec2 size[4] = {{b - a, t}, {b - a, t}, {t, d - c}, {t, d - c}};
    for (size_t k = 0; k < 4; ++k) {
      Image* image = _bars[i + k].get();
      RectTransform* rt = image ? image->object().Get<RectTransform>() : nullptr;
      if (!rt) continue;
      rt->anchoredPosition = pos[k];
      rt->sizeDelta = size[k];
    }
  };
  // The indices follow Build's order, dark bars first. By default the dark bars are 17 wide and
  // start 4 further out, leaving 4 visible on each side of the bright 9. Bars reach inwards from
  // the padded edge, so padding below thickness plus edge (13) would cover the item.
  put(0, thickness + 2.f * edge, edge);
  put(4, thickness, 0.f);
}

}  // namespace tare
