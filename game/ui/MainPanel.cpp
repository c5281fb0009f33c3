#include "game/ui/MainPanel.h"

#include <string>

#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/play/PlayerOperation.h"
#include "game/effects/BigScenery.h"
#include "game/modes/PlayModes.h"
#include "game/ui/HintView.h"
#include "game/ui/PanelLocal.h"

namespace tare {

namespace {
// The click is heard before the screen changes.
constexpr double kActionDelay = 0.2;
const Vec2 kBadgeStart{0.f, -683.f};
constexpr float kBadgeStartScale = 2.f;
constexpr float kBadgeEndY = -114.f;
constexpr float kBadgeDelay = 1.f;
constexpr float kBadgeSeconds = 0.3f;

void SetUpLevelAgain(World& world) {
  if (GameManager* game = GameManager::Instance(world).get()) game->Init(false);
}
}  // namespace

void MainPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("btn_Back", btn_Back);
  f("btn_Replay", btn_Replay);
  f("btn_ClickStart", btn_ClickStart);
  f("text_TargetScore", text_TargetScore);
  f("btn_Hint", btn_Hint);
  f("hintView", hintView);
}

// Hiding the panel cancelled any delayed back or replay, so none is pending.
void MainPanel::OnShow() {
  BasePanel::OnShow();
  _pending = false;
  if (btn_ClickStart) btn_ClickStart->object().SetActive(true);
  if (hintView) hintView->Hide();
  TargetSorceAnima();
}

// The badge (the target label's parent) restarts large near the middle of
// the screen, waits 1 s and moves up into place at normal size.
void MainPanel::TargetSorceAnima() {
  if (!text_TargetScore) return;
  Object* badge = text_TargetScore->object().parent();
  if (!badge) return;
  Tweens& tweens = world().tweens();
  tweens.Kill(*badge);
  badge->transform().SetLocalScale(Vec3(kBadgeStartScale));
  if (RectTransform* rect = badge->Get<RectTransform>()) {
    rect->anchoredPosition = kBadgeStart;
    tweens.AnchorPosY(*rect, kBadgeEndY, kBadgeSeconds).SetDelay(kBadgeDelay);
  }
  tweens.Scale(badge->transform(), Vec3(1.f), kBadgeSeconds).SetDelay(kBadgeDelay);
}

void MainPanel::Init() {
  panel::Listen(btn_Back, this, &MainPanel::Back);
  panel::Listen(btn_Replay, this, &MainPanel::Replay);
  panel::Listen(btn_ClickStart, this, &MainPanel::ClickStart);
  panel::Listen(btn_Hint, this, &MainPanel::Hint);
  if (hintView) hintView->Init();
}

// A tap while a back or replay waits its 0.2 s is ignored, cue included: a
// second set-up would otherwise follow the first.
void MainPanel::Back() {
  if (_pending) return;
  _pending = true;
  panel::PlayClick(world());
  CallLater(kActionDelay, [this] { BackDelay(); });
}

void MainPanel::BackDelay() {
  _pending = false;
  if (PlayModes::Of(world()).mode()) {  // back to where the mode was entered from
    PlayModes::Of(world()).Leave(world());
    return;
  }
  GameState::Of(world()).GamePause();
  panel::ChangeTo(world(), &UIManager::startPanel);
  SetUpLevelAgain(world());
  GameManager* game = GameManager::Instance(world()).get();
  if (game && game->bigScenery) game->bigScenery->Show();
}

void MainPanel::Replay() {
  if (_pending) return;
  _pending = true;
  panel::PlayClick(world());
  CallLater(kActionDelay, [this] { ReplayDelay(); });
}

void MainPanel::ReplayDelay() {
  _pending = false;
  GameState::Of(world()).GamePause();
  panel::ChangeTo(world(), &UIManager::mainPanel);
  SetUpLevelAgain(world());
}

void MainPanel::ClickStart() {
  // The overlay covers the play view: the release of a drag that picked a
  // prop through it must not set Start while that prop's interaction runs.
  GameManager* gm = GameManager::Instance(world()).get();
  const bool drop = gm && gm->player && gm->player->pickedThisPress();
  if (!drop) GameState::Of(world()).GameStart();
  if (btn_ClickStart) btn_ClickStart->object().SetActive(false);
}

bool MainPanel::OverlayShown() const {
  const Button* overlay = btn_ClickStart.get();
  return overlay && overlay->object().activeInHierarchy();
}

void MainPanel::Hint() {
  if (_pending) return;
  panel::PlayClick(world());
  if (btn_ClickStart && btn_ClickStart->object().activeSelf()) ClickStart();
  if (hintView) hintView->Ask();
}

void MainPanel::TargetScore(int32_t value) {
  if (text_TargetScore) text_TargetScore->text = std::to_string(value);
}

}  // namespace tare
