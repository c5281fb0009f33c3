#include "game/effects/ScaleLcd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/time/Time.h"

namespace tare {

namespace {

constexpr int kSegmentsPerCell = 7;
// A digit's share of its cell and of the display's height, and a segment's
// thickness as a share of the digit's height.
constexpr float kDigitWidth = 0.62f;
constexpr float kDigitHeight = 0.74f;
constexpr float kThickness = 0.15f;
// Segments stop short of one another at the corners, as printed segments do.
constexpr float kGap = 1.15f;
// How far a coloured label lightens into its backlight: dark digits stay
// legible on the green and on the red screen.
constexpr float kLighten = 0.45f;
// Time constant of the backlight's change, in seconds.
constexpr float kEaseSeconds = 0.08f;
// The mark's size as a share of the display's height, and its gap from the digits.
constexpr float kMarkSize = 0.8f;
constexpr float kMarkGap = 0.2f;

bool IsBlack(const Color& c) { return c.r < 0.05f && c.g < 0.05f && c.b < 0.05f; }

Color Mix(const Color& a, const Color& b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

void ScaleLcd::Declare(Fields& f) {
  MeshModifier::Declare(f);
  f("label", label);
  f("backlight", backlight);
  f("screen", screen);
  f("ink", ink);
  f("ghost", ghost);
  f("cells", cells);
  f("tint", tint);
}

uint8_t ScaleLcd::SegmentsOf(char c) {
  static constexpr uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c == '-') return 0x40;
  if (c == 'E') return 0x79;
  return 0;
}

Color ScaleLcd::BacklightFor(const Color& labelColor) const {
  if (tint.a > 0.f) return Color(tint.r, tint.g, tint.b, 1.f);
  if (IsBlack(labelColor)) return Color(screen.r, screen.g, screen.b, 1.f);
  return Mix(Color(labelColor.r, labelColor.g, labelColor.b, 1.f), Color(1.f), kLighten);
}

// Segments made by an earlier copy of this component are not this one's.
void ScaleLcd::OnFirstFrame() {
  _segments.clear();
  _mark = nullptr;
  _cells = 0;
  _started = false;
}

void ScaleLcd::OnLateFrame() {
  const Text* text = label.get();
  const std::string shown = text ? text->text : std::string();
  const size_t count = std::max<size_t>(size_t(std::max(cells, 1)), shown.size());
  if (count != _cells) Layout(count);
  Paint(shown, text ? text->color.a : 1.f);
  Mark(text ? text->color : Color(0.f, 0.f, 0.f, 1.f));

  MeshRenderer* screenMesh = backlight.get();
  const Color target = BacklightFor(text ? text->color : Color(0.f, 0.f, 0.f, 1.f));
  const float dt = world().clock().deltaTime;
  _backlight = _started ? Mix(_backlight, target, 1.f - std::exp(-dt / kEaseSeconds)) : target;
  _started = true;
  if (screenMesh) screenMesh->GetMaterial().color = _backlight;
}

// The label's own glyphs give way to the segments.
void ScaleLcd::ModifyMesh(std::vector<UIVertex>& triangles) {
  const Text* text = label.get();
  if (text && &text->object() == &object()) triangles.clear();
}

// One row of digit cells across this object's rect, each of seven segments.
void ScaleLcd::Layout(size_t count) {
  for (const Ref<Image>& s : _segments)
    if (Image* image = s.get()) world().Destroy(image->object());
  _segments.clear();
  if (Image* mark = _mark.get()) world().Destroy(mark->object());
  _cells = count;
  const RectTransform* own = object().Get<RectTransform>();
  const Rect area = own ? own->screenRect() : Rect{0, 0, 100, 40};
  {
    Object& o = world().CreateObject("Mark", &object());
    auto& rt = o.Add<RectTransform>();
    const float size = area.h * kMarkSize;
    rt.anchoredPosition = Vec2(-area.w / 2 - size * (0.5f + kMarkGap), 0.f);
    rt.sizeDelta = Vec2(size);
    auto& image = o.Add<Image>();
    image.raycastTarget = false;
    image.color = Color(ink.r, ink.g, ink.b, 0.f);
    _mark = Ref<Image>(&image);
  }
  const float cellWidth = area.w / float(count);
  const float w = cellWidth * kDigitWidth;
  const float h = std::min(area.h * kDigitHeight, w * 2.f);
  const float t = h * kThickness;
  const float across = w - t * kGap, down = h * 0.5f - t * kGap;
  struct Piece {
    float x, y, w, h;
  };
  // a, b, c, d, e, f, g relative to the digit's centre, y up.
  const Piece pieces[kSegmentsPerCell] = {
      {0, h / 2 - t / 2, across, t},      {w / 2 - t / 2, h / 4, t, down},  {w / 2 - t / 2, -h / 4, t, down},
      {0, -h / 2 + t / 2, across, t},     {-w / 2 + t / 2, -h / 4, t, down}, {-w / 2 + t / 2, h / 4, t, down},
      {0, 0, across, t}};
  for (size_t cell = 0; cell < count; ++cell) {
    const float cx = -area.w / 2 + cellWidth * (float(cell) + 0.5f);
    for (int s = 0; s < kSegmentsPerCell; ++s) {
      Object& o = world().CreateObject("Segment" + std::to_string(cell) + std::string(1, char('a' + s)), &object());
      auto& rt = o.Add<RectTransform>();
      rt.anchoredPosition = Vec2(cx + pieces[s].x, pieces[s].y);
      rt.sizeDelta = Vec2(pieces[s].w, pieces[s].h);
      auto& image = o.Add<Image>();
      image.sprite = "pill";
      image.raycastTarget = false;
      _segments.push_back(Ref<Image>(&image));
    }
  }
}

// Right-aligned, as a scale shows its number; unlit segments stay faintly
// visible, as on a real panel.
void ScaleLcd::Paint(const std::string& text, float alpha) {
  const size_t offset = _cells - std::min(_cells, text.size());
  for (size_t cell = 0; cell < _cells; ++cell) {
    const uint8_t lit = cell >= offset ? SegmentsOf(text[cell - offset]) : 0;
    for (int s = 0; s < kSegmentsPerCell; ++s) {
      Image* image = _segments[cell * kSegmentsPerCell + size_t(s)].get();
      if (!image) continue;
      const bool on = (lit >> s) & 1;
      image->color = Color(ink.r, ink.g, ink.b, on ? ink.a * alpha : ghost);
    }
  }
}

// Green on the target, red when overloaded; a fixed tint is the broken scale's.
void ScaleLcd::Mark(const Color& labelColor) {
  Image* mark = _mark.get();
  if (!mark) return;
  const bool broken = tint.a > 0.f;
  const bool green = labelColor.g > 0.5f && labelColor.r < 0.5f && labelColor.b < 0.5f;
  const bool red = labelColor.r > 0.5f && labelColor.g < 0.5f && labelColor.b < 0.5f;
  mark->sprite = green && !broken ? "check" : "alert";
  mark->color = Color(ink.r, ink.g, ink.b, broken || green || red ? ink.a : 0.f);
}

}  // namespace tare
