#include "game/effects/PromptFade.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "game/access/AccessOptions.h"
#include "game/effects/PresentLocal.h"

namespace tare {

void PromptFade::Declare(Fields& f) {
  Component::Declare(f);
  f("prompt", prompt);
  f("hand", hand);
  f("fadeSeconds", fadeSeconds);
  f("pulseSeconds", pulseSeconds);
  f("pulseScale", pulseScale);
}

void PromptFade::OnLateFrame() {
  Object* shown = prompt.get();
  if (!shown) return;
  _yielding = Yielding();
  Pulse(*shown);
  // Fading away with the overlay the game hid: drawn as it was.
  if (!shown->activeInHierarchy() && DrawnActive(*shown)) return;
  const float target = _yielding ? 0.f : 1.f;
  // Out of sight it takes its place at once: shown again while the hand
  // teaches, it does not flash up first.
  const float fade = EaseSeconds(world(), fadeSeconds);
  const float step = !shown->activeInHierarchy() || fade <= 0.f ? 1.f : world().clock().deltaTime / fade;
  _level = present::Approach(_level, target, step);
  Presentation* p = shown->Get<Presentation>();
  if (!p && _level >= 1.f) return;  // added only once it fades
  if (!p) p = &present::Of(*shown);
  p->alpha = present::Smooth(_level);
}

void PromptFade::OnDisable() {
  _level = 1.f;
  _pulse = -1.f;
  if (Object* o = prompt.get())
    if (Presentation* p = o->Get<Presentation>()) {
      p->alpha = 1.f;
      p->scale = 1.f;
    }
}

// The press is seen in the frame it lands, the overlay's tap (which hides it)
// in the same frame or later: the prompt is still drawn, fading with it.
void PromptFade::Pulse(Object& shown) {
  const GameManager* gm = GameManager::Instance(world()).get();
  const PlayerOperation* player = gm ? gm->player.get() : nullptr;
  const bool taken = world().input().pointerPressed() && !(player && player->pickedThisPress());
  if (taken && DrawnActive(shown) && !ReducedMotion(world())) _pulse = 0.f;
  if (_pulse < 0.f) return;
  _pulse += world().clock().deltaTime;
  const float t = pulseSeconds > 0.f ? std::min(1.f, _pulse / pulseSeconds) : 1.f;
  present::Of(shown).scale = 1.f + (pulseScale - 1.f) * std::sin(3.14159265f * t);
  if (t >= 1.f) _pulse = -1.f;
}

// The hand shows a move, or a prop is in the hand; a prop picked with this
// press counts until the finger lifts (an interaction may have taken it from
// the hand already, and the lift hides the overlay).
bool PromptFade::Yielding() const {
  const GhostHand* teacher = hand.get();
  if (teacher && teacher->showing()) return true;
  if (present::Held(world())) return true;
  const GameManager* gm = GameManager::Instance(world()).get();
  const PlayerOperation* player = gm ? gm->player.get() : nullptr;
  return player && player->pickedThisPress() && world().input().pointerHeld();
}

}  // namespace tare
