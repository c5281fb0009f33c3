/*
 * Animates a looping drag between two objects. Show sets the ends; each late frame then advances
 * the loop time, turns it into a pose with PoseAt, writes the pose to the transform and images
 * with Place and lights the ends through Glow. A separate fade, _visible, multiplies the opacities
 * and glows, so a hidden hand dims in the pose where its loop stopped.
 */
#include "game/ui/GhostHand.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"

namespace tare {

namespace {

// One loop: appear on A, press, carry to B, let go, fade, rest.
constexpr float kHandAppear = 0.3f;
constexpr float kHandPress = 0.2f;
constexpr float kHandRelease = 0.2f;
constexpr float kHandFade = 0.3f;
constexpr float kHandPressed = 0.86f;  // size while pressing
constexpr float kHandHideSeconds = 0.2f;

float Smoothstep(float x) {
  // Starts and ends with zero slope, so the phases join without a jerk: 0.25 gives 0.156, 0.5
  // gives 0.5.
  x = std::clamp(x, 0.f, 1.f);
  return x * x * (3.f - 2.f * x);
}

const Canvas* CanvasAbove(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (const Canvas* c = p->Get<Canvas>()) return c;
  return nullptr;
}

bool ScreenPointOf(World& world, const ObjRef& ref, Vec2* out) {
  Object* o = ref.get();
  return o && o->activeInHierarchy() && ObjectScreenPoint(world, *o, out);
}

}  // namespace

void GhostHand::Declare(Fields& f) {
  Component::Declare(f);
  f("hand", hand);
  f("ring", ring);
  f("alpha", alpha);
  f("moveSeconds", moveSeconds);
  f("restSeconds", restSeconds);
  f("glow", glow);
}

void GhostHand::OnFirstFrame() {
  // The default pose has zero opacity for hand and ring, so the images start hidden whatever the
  // content set.
  Place(_last, Pose{});
}

float GhostHand::loopSeconds() const {
  // 2.6 s with the default move and rest times.
  return kHandAppear + kHandPress + moveSeconds + kHandRelease + kHandFade + restSeconds;
}

void GhostHand::Show(ObjRef from, ObjRef to) {
  // Repeating the same pair while it shows lets the loop run on. A new pair, or a Show after Hide,
  // first clears the old ends' glow and starts from zero.
  const bool same = _showing && from == _from && to == _to;
  if (!same) {
    Glow(_from, 0.f);
    Glow(_to, 0.f);
  }
  _from = from;
  _to = to;
  _showing = true;
  if (!same) _t = 0.f;
}

void GhostHand::Hide() {
  _showing = false;
}

void GhostHand::OnLateFrame() {
  const float dt = world().clock().deltaTime;
  Vec2 a, b;
  const bool placed = _showing && ScreenPointOf(world(), _from, &a) && ScreenPointOf(world(), _to, &b);
  if (_showing && !placed) Hide();  // a partner went away
  _visible = std::clamp(_visible + (placed ? dt : -dt) / kHandHideSeconds, 0.f, 1.f);
  if (placed) {
    _t += dt;
    // Subtracting instead of zeroing carries the overshoot into the next loop: 2.63 s of 2.6
    // becomes 0.03.
    if (_t >= loopSeconds()) _t -= loopSeconds();
  }
  const Pose pose = PoseAt(_t);
  // Kept from the last placed frame, so a hand that lost an end fades out where it was.
  if (placed) _last = a + (b - a) * pose.along;
  Place(_last, pose);
  // Once faded out it leaves the partners' glows to others.
  if (_visible <= 0.f && !_glowing) return;
  Glow(_from, pose.glowFrom * _visible);
  Glow(_to, pose.glowTo * _visible);
  // Still true on entering the frame where the fade reaches zero, so that frame writes the final
  // zero glow before the early return takes over.
  _glowing = _visible > 0.f;
}

// Writes the glow only on objects it lights (or lit), so it never dims a
// glow something else gave them.
void GhostHand::Glow(const ObjRef& ref, float level) const {
  Object* o = ref.get();
  if (!o) return;
  Presentation* p = o->Get<Presentation>();
  if (!p && level <= 0.f) return;
  if (!p) p = &o->Add<Presentation>();
  p->glow = Color(glow.r, glow.g, glow.b, glow.a * level);
}

// Each phase takes its length off t, so t counts from the start of the current phase. With the
// defaults, t = 1.0 is 0.5 s into the move: along and both glows are 0.5 and the ring is gone.
GhostHand::Pose GhostHand::PoseAt(float t) const {
  Pose p;
  if (t < kHandAppear) {
    const float k = Smoothstep(t / kHandAppear);
    p.alpha = k;
    p.size = 1.15f - 0.15f * k;
    p.glowFrom = k;
    return p;
  }
  t -= kHandAppear;
  p.alpha = 1.f;
  if (t < kHandPress) {
    const float k = Smoothstep(t / kHandPress);
    p.size = 1.f - (1.f - kHandPressed) * k;
    p.ring = k;
    p.glowFrom = 1.f;
    return p;
  }
  t -= kHandPress;
  p.size = kHandPressed;
  if (t < moveSeconds) {
    p.along = Smoothstep(t / moveSeconds);
    p.ring = std::max(0.f, 1.f - t / 0.2f);
    p.glowFrom = 1.f - p.along;
    p.glowTo = p.along;
    return p;
  }
  t -= moveSeconds;
  p.along = 1.f;
  if (t < kHandRelease) {
    const float k = Smoothstep(t / kHandRelease);
    p.size = kHandPressed + (1.f - kHandPressed) * k;
    p.ring = 1.f - k;
    p.glowTo = 1.f;
    return p;
  }
  t -= kHandRelease;
  p.size = 1.f;
  p.alpha = t < kHandFade ? 1.f - Smoothstep(t / kHandFade) : 0.f;
  p.glowTo = p.alpha;
  return p;
}

// The pivot (the fingertip) goes to the screen point; the canvas lays out in
// reference units from its lower-left corner.
void GhostHand::Place(Vec2 screenPoint, const Pose& pose) {
  Object& o = object();
  RectTransform* rect = o.Get<RectTransform>();
  const Canvas* canvas = CanvasAbove(o);
  const float scale = canvas ? canvas->scaleFactor() : 1.f;
  if (rect && scale > 0.f) {
    rect->anchorMin = rect->anchorMax = Vec2(0.f);
    // Screen y runs down and canvas y runs up, hence the flip: at scale 2 on a screen 1920 high,
    // (300, 500) becomes (150, 710).
    rect->anchoredPosition =
        Vec2(screenPoint.x / scale, (float(world().screen().height) - screenPoint.y) / scale);
  }
  o.transform().SetLocalScale(Vec3(pose.size, pose.size, 1.f));
  const float shown = alpha * _visible;
  if (Image* h = hand.get()) h->SetAlpha(shown * pose.alpha);
  if (Image* r = ring.get()) {
    r->SetAlpha(0.55f * shown * pose.ring);
    // The ring closes from 1.6 to 1 as it appears and widens again as it fades.
    const float grow = 1.f + 0.6f * (1.f - pose.ring);
    r->object().transform().SetLocalScale(Vec3(grow, grow, 1.f));
  }
}

}  // namespace tare
