#include "game/ui/OverPanel.h"

#include "engine/storage/Storage.h"
#include "game/core/GameManager.h"
#include "game/modes/PlayModes.h"
#include "game/ui/HintView.h"
#include "game/ui/MainPanel.h"
#include "game/ui/PanelLocal.h"

namespace tare {

namespace {
// The click is heard before the screen changes.
constexpr double kOverPanelActionDelay = 0.2;
constexpr size_t kFailView = 0;
constexpr size_t kWinView = 1;

void SetViewActive(const std::vector<ObjRef>& views, size_t index, bool active) {
  if (index < views.size() && views[index]) views[index]->SetActive(active);
}
}  // namespace

void OverPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("overPanels", overPanels);
  f("btn_NextLevel", btn_NextLevel);
  f("btn_Replays", btn_Replays);
  f("btn_FailHint", btn_FailHint);
}

// Both result views stay hidden until the outcome shows one. Hiding the
// panel cancelled any delayed action, so none is pending.
void OverPanel::OnShow() {
  BasePanel::OnShow();
  _pending = false;
  _hintAfterReplay = false;
  for (const ObjRef& view : overPanels)
    if (view) view->SetActive(false);
}

void OverPanel::Init() {
  panel::Listen(btn_NextLevel, this, &OverPanel::NextLevel);
  for (const Ref<Button>& replay : btn_Replays) panel::Listen(replay, this, &OverPanel::Replay);
  panel::Listen(btn_FailHint, this, &OverPanel::FailHint);
}

void OverPanel::PanelShow(bool isWin) {
  SetViewActive(overPanels, kFailView, !isWin);
  SetViewActive(overPanels, kWinView, isWin);
}

// A tap while a next level or replay waits its 0.2 s is ignored, cue
// included: a double advance would skip a level.
void OverPanel::NextLevel() {
  if (_pending) return;
  _pending = true;
  panel::PlayClick(world());
  CallLater(kOverPanelActionDelay, [this] { NextLevelDelay(); });
}

// Reports the level just won, then advances the counter and builds the next
// level. The counter and the next level's index are stored in one write, so
// a crash between the two cannot leave the one without the other.
void OverPanel::NextLevelDelay() {
  _pending = false;
  if (PlayModes::Of(world()).mode()) {  // a mode of the game's own says what comes next
    PlayModes::Of(world()).Next(world());
    return;
  }
  panel::ChangeTo(world(), &UIManager::mainPanel);
  GameManager* game = GameManager::Instance(world()).get();
  if (game) game->MissionComplete();
  StoreBatch progress(world().settings());
  if (UIManager* ui = UIManager::Instance(world()).get()) ui->AddLevel();
  if (game) game->Init(true);
}

// The failure is reported at the tap, for the level just lost.
void OverPanel::Replay() {
  if (_pending) return;
  _pending = true;
  panel::PlayClick(world());
  CallLater(kOverPanelActionDelay, [this] { ReplayDelay(); });
  if (GameManager* game = GameManager::Instance(world()).get()) game->MissionFailed();
}

// As the replay; the hint then releases play as its button on the main panel does.
void OverPanel::FailHint() {
  if (_pending) return;
  Replay();
  _hintAfterReplay = true;
}

// The game state stays as the scale left it until the overlay is tapped.
void OverPanel::ReplayDelay() {
  _pending = false;
  panel::ChangeTo(world(), &UIManager::mainPanel);
  if (GameManager* game = GameManager::Instance(world()).get()) game->Init(false);
  if (!_hintAfterReplay) return;
  _hintAfterReplay = false;
  UIManager* ui = UIManager::Instance(world()).get();
  if (ui && ui->mainPanel && ui->mainPanel->hintView) ui->mainPanel->hintView->AskOnNextFrame();
}

}  // namespace tare
