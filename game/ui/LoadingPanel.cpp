#include "game/ui/LoadingPanel.h"

#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/effects/BigScenery.h"
#include "game/ui/PanelLocal.h"

namespace tare {

namespace {
constexpr float kLoadingSeconds = 3.0f;
constexpr float kLogoPulseSeconds = 1.5f;
}  // namespace

void LoadingPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("logo", logo);
}

// Pulses the logo up to full opacity and back (1.5 s each way) and prepares
// the menu view behind it; the set-up routine belongs to this panel.
void LoadingPanel::OnShow() {
  BasePanel::OnShow();
  if (Image* image = logo.get()) {
    world().tweens().Kill(image->object());
    world().tweens().Alpha(*image, 1.f, kLogoPulseSeconds).SetLoops(2, LoopType::Yoyo);
  }
  GameManager* game = GameManager::Instance(world()).get();
  if (game && game->bigScenery) StartRoutine(game->bigScenery->SetBaseData());
}

// Runs only while the panel is active: the switch hides it, so it hands over once.
void LoadingPanel::OnFrame() {
  _waitTime += world().clock().deltaTime;
  if (_waitTime >= kLoadingSeconds) panel::ChangeTo(world(), &UIManager::startPanel);
}

}  // namespace tare
