#include "game/effects/PromptFade.h"

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "game/effects/PresentLocal.h"

namespace tare {

void PromptFade::Declare(Fields& f) {
  Component::Declare(f);
  f("prompt", prompt);
  f("hand", hand);
  f("fadeSeconds", fadeSeconds);
}

void PromptFade::OnLateFrame() {
  Object* shown = prompt.get();
  if (!shown) return;
  _yielding = Yielding();
  // Fading away with the overlay the game hid: drawn as it was.
  if (!shown->activeInHierarchy() && DrawnActive(*shown)) return;
  const float target = _yielding ? 0.f : 1.f;
  // Out of sight it takes its place at once: shown again while the hand
  // teaches, it does not flash up first.
  const float step =
      !shown->activeInHierarchy() || fadeSeconds <= 0.f ? 1.f : world().clock().deltaTime / fadeSeconds;
  _level = present::Approach(_level, target, step);
  Presentation* p = shown->Get<Presentation>();
  if (!p && _level >= 1.f) return;  // added only once it fades
  if (!p) p = &present::Of(*shown);
  p->alpha = present::Smooth(_level);
}

void PromptFade::OnDisable() {
  _level = 1.f;
  if (Object* o = prompt.get())
    if (Presentation* p = o->Get<Presentation>()) p->alpha = 1.f;
}

// The hand shows a move, or a prop is in the hand; a prop picked with this
// press counts until the finger lifts (an interaction may have taken it from
// the hand already, and the lift hides the overlay).
bool PromptFade::Yielding() const {
  const GhostHand* teacher = hand.get();
  if (teacher && teacher->showing()) return true;
  if (present::Held()) return true;
  const GameManager* gm = GameManager::Instance.get();
  const PlayerOperation* player = gm ? gm->player.get() : nullptr;
  return player && player->pickedThisPress() && world().input().pointerHeld();
}

}  // namespace tare
