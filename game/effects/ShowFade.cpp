#include "game/effects/ShowFade.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Render.h"
#include "game/access/AccessOptions.h"
#include "game/effects/PresentLocal.h"

namespace tare {

namespace {

// One frame of an ease-out towards 1 (in) or 0 (out) over `seconds`, taken
// from the opacity drawn: in follows 1 - (1 - t)^2, out (1 - t)^2.
float EaseIn(float alpha, float step) {
  const float t = 1.f - std::sqrt(std::max(0.f, 1.f - alpha));
  const float next = std::min(1.f, t + step);
  return 1.f - (1.f - next) * (1.f - next);
}

float EaseOut(float alpha, float step) {
  const float t = std::max(0.f, std::sqrt(std::max(0.f, alpha)) - step);
  return t * t;
}

float Step(float dt, float seconds) {
  return seconds > 0.f ? dt / seconds : 1.f;
}

constexpr float kUnseen = -1.f;

}  // namespace

void ShowFade::Declare(Fields& f) {
  Component::Declare(f);
  f("targets", targets);
  f("inSeconds", inSeconds);
  f("outSeconds", outSeconds);
}

void ShowFade::OnLateFrame() {
  _alpha.resize(targets.size(), kUnseen);
  const float dt = world().clock().deltaTime;
  for (size_t i = 0; i < targets.size(); ++i) {
    Object* target = targets[i].get();
    if (!target) continue;
    // What is in sight when the fade starts looking stays as it is.
    if (_alpha[i] == kUnseen) _alpha[i] = target->activeInHierarchy() ? 1.f : 0.f;
    const float alpha = Follow(*target, _alpha[i], dt);
    _alpha[i] = alpha;
    // Hidden by the game itself, with its parent in sight: still drawn.
    const bool linger = alpha > 0.f && !target->activeSelf();
    Presentation* p = target->Get<Presentation>();
    if (!p && alpha >= 1.f && !linger) continue;  // added only once it fades
    if (!p) p = &present::Of(*target);
    p->alpha = alpha;
    p->linger = linger;
  }
}

// The target's opacity after this frame.
float ShowFade::Follow(Object& target, float alpha, float dt) const {
  if (target.activeInHierarchy()) return EaseIn(alpha, Step(dt, EaseSeconds(world(), inSeconds)));
  const Object* parent = target.parent();
  const bool parentDrawn = !parent || DrawnActive(*parent);
  if (!target.activeSelf() && parentDrawn) return EaseOut(alpha, Step(dt, EaseSeconds(world(), outSeconds)));
  // Faded with a lingering ancestor: drawn as it was until that goes.
  if (target.activeSelf() && parentDrawn) return alpha;
  return 0.f;  // out of sight: it fades in when it comes back
}

void ShowFade::OnDisable() {
  for (const ObjRef& ref : targets)
    if (Object* o = ref.get())
      if (Presentation* p = o->Get<Presentation>()) {
        p->alpha = 1.f;
        p->linger = false;
      }
  _alpha.clear();
}

}  // namespace tare
