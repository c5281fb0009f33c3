/*
 * Counts down, under a prop's badge, the seconds its fire has left. OnLateFrame lists the burnable
 * props anew when the level changes, then runs Update on each entry. Update watches the lit flag,
 * stamps the time it turns on, and derives the seconds left from that stamp and the world clock.
 * The bar is built when first needed and hidden, not destroyed, when the fire goes out.
 */
#include "game/effects/FireTimer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/effects/PresentLocal.h"
#include "game/play/CanvasWeight.h"
#include "game/props/fire_tools/Stick.h"
#include "game/props/fire_tools/Wood.h"

namespace tare {

namespace {

constexpr const char* kFireTimerName = "FireTimer";

// Whether `prop` burns for a while, and how long once lit.
bool Burns(const Prop& prop, double* seconds, bool* burning) {
  if (const auto* wood = dynamic_cast<const Wood*>(&prop)) {
    *seconds = Wood::kBurnSeconds;
    *burning = wood->isFire;
    return true;
  }
  if (const auto* stick = dynamic_cast<const Stick*>(&prop)) {
    *seconds = Stick::kBurnSeconds;
    *burning = stick->isFire;
    return true;
  }
  // Both outputs stay untouched here, so callers set them beforehand.
  return false;
}

}  // namespace

void FireTimer::Declare(Fields& f) {
  Component::Declare(f);
  f("width", width);
  f("height", height);
  f("outline", outline);
  f("track", track);
  f("flame", flame);
  f("ink", ink);
}

float FireTimer::SecondsShown(const Prop& prop) const {
  for (const Fire& fire : _fires)
    if (fire.prop.get() == &prop) return fire.left;
  // The same -1 that Update stores for a listed prop that is not burning.
  return -1.f;
}

void FireTimer::OnLateFrame() {
  Map* level = present::CurrentLevel(world());
  if (level != _level.get()) NewLevel(level);
  for (Fire& fire : _fires) Update(fire);
}

void FireTimer::NewLevel(Map* level) {
  _fires.clear();
  _level = level;
  present::ForEachLevelProp(world(), [&](Prop& p) {
    double seconds = 0.0;
    bool burning = false;
    // Props that are not lit yet are listed too, so Update can catch the moment they are.
    if (!p.canvasWeight || !Burns(p, &seconds, &burning)) return;
    Fire& fire = _fires.emplace_back();
    fire.prop = &p;
    fire.seconds = seconds;
  });
}

// Under the badge: the outline, the track, the draining flame and the seconds.
void FireTimer::Build(Fire& fire) {
  // Both pointers are followed unchecked, as Update has tested them before it calls Build.
  Object& badge = fire.prop->canvasWeight->object();
  Object& root = world().CreateObject(kFireTimerName, &badge);
  auto& rt = root.Add<RectTransform>();
  rt.anchorMin = rt.anchorMax = Vec2(0.5f, 0.f);
  rt.pivot = Vec2(0.5f, 1.f);
  rt.anchoredPosition = Vec2(0.f, -3.f);
  rt.sizeDelta = Vec2(width, height);
  auto stretch = [](Image& image, float inset) {
    auto* r = image.object().Get<RectTransform>();
    r->anchorMin = Vec2(0.f);
    r->anchorMax = Vec2(1.f);
    r->sizeDelta = Vec2(-2.f * inset);
    return r;
  };
  stretch(present::NewImage(root, "Outline", "pill", outline), 0.f);
  stretch(present::NewImage(root, "Track", "pill", track), 2.f);
  RectTransform* fill = present::NewImage(root, "Flame", "pill", flame).object().Get<RectTransform>();
  fill->anchorMin = Vec2(0.f, 0.f);
  fill->anchorMax = Vec2(0.f, 1.f);
  // Pinned by its left edge, the flame drains toward the left as Update shrinks sizeDelta.x.
  fill->pivot = Vec2(0.f, 0.5f);
  fill->anchoredPosition = Vec2(2.f, 0.f);
  fill->sizeDelta = Vec2(width - 4.f, -4.f);
  Object& label = world().CreateObject("Seconds", &root);
  auto& lrt = label.Add<RectTransform>();
  lrt.anchorMin = Vec2(0.f);
  lrt.anchorMax = Vec2(1.f);
  lrt.sizeDelta = Vec2(0.f);
  auto& text = label.Add<Text>();
  text.fontSize = height * 0.8f;
  text.bold = true;
  text.color = ink;
  text.raycastTarget = false;
  fire.root = root;
  fire.fill = fill;
  fire.text = &text;
}

// The clock starts on the frame the fire is first seen lit, which is the
// frame it was lit in: every step runs before the late steps.
void FireTimer::Update(Fire& fire) {
  const Prop* p = fire.prop.get();
  double seconds = 0.0;
  bool burning = false;
  if (!p || !p->canvasWeight || !Burns(*p, &seconds, &burning)) return;
  const double now = world().clock().time;
  // Only the change from unlit to lit sets the stamp, so a fire lit again starts from its full
  // time.
  if (burning && !fire.burning) fire.litAt = now;
  fire.burning = burning;
  if (!burning) {
    fire.left = -1.f;
    if (Object* root = fire.root.get()) root->SetActive(false);
    return;
  }
  if (!fire.root) Build(fire);
  Object* root = fire.root.get();
  RectTransform* fill = fire.fill.get();
  Text* text = fire.text.get();
  if (!root || !fill || !text) return;
  root->SetActive(true);
  // The clamp holds 0 if the flag stays on past the burn time.
  fire.left = float(std::clamp(fire.seconds - (now - fire.litAt), 0.0, fire.seconds));
  const float share = fire.seconds > 0.0 ? fire.left / float(fire.seconds) : 0.f;
  // Never narrower than it is tall, so the pill keeps its round ends: at width 104 and height 20,
  // a share of 0.1 would give 10 but is held at 16.
  fill->sizeDelta.x = std::max(height - 4.f, (width - 4.f) * share);
  fill->object().SetActive(share > 0.f);
  // Rounded up, so 2.3 shows 3, while the small offset keeps 3.0004 from showing 4.
  text->text = std::to_string(int(std::ceil(fire.left - 1e-3f)));
}

}  // namespace tare
