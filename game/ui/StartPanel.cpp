#include "game/ui/StartPanel.h"

#include <string>

#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/effects/BigScenery.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/PanelLocal.h"

namespace tare {

void StartPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("btn_ClickStart", btn_ClickStart);
  f("btn_Setting", btn_Setting);
  f("image_Hand", image_Hand);
  f("text_Level", text_Level);
}

void StartPanel::OnShow() {
  BasePanel::OnShow();
  SetTextLevel();
}

// The 1-based level number current at the moment the menu shows.
void StartPanel::SetTextLevel() {
  UIManager* ui = UIManager::Instance(world()).get();
  if (!text_Level || !ui) return;
  Localize(text_Level.get(), "level", {{"n", std::to_string(ui->GetLevel())}});
}

void StartPanel::Init() {
  panel::Listen(btn_ClickStart, this, &StartPanel::ClickStart);
  panel::Listen(btn_Setting, this, &StartPanel::Setting);
  if (Image* hand = image_Hand.get()) {
    world()
        .tweens()
        .Scale(hand->object().transform(), 1.3f, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
  }
}

// Shows the main panel (replaced at once by the cover) and starts the
// transition to the play view; play begins when it ends.
void StartPanel::ClickStart() {
  panel::PlayClick(world());
  panel::ChangeTo(world(), &UIManager::mainPanel);
  GameManager* game = GameManager::Instance(world()).get();
  if (game && game->bigScenery)
    game->bigScenery->Hide([&world = world()] { GameState::Of(world).GameStart(); });
}

void StartPanel::Setting() {
  panel::PlayClick(world());
  panel::ChangeTo(world(), &UIManager::settingPanel);
}

}  // namespace tare
