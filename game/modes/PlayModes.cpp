/*
 * Holds the one mode in play and carries the game between it and the main list. Entering and
 * leaving both pause the game, have GameManager set a level up again and let the scenery cover the
 * change; Next stays in play or falls back to Leave. `mode_` and `leaving_` together decide
 * silent(), so their order around Init matters.
 */
#include "game/modes/PlayModes.h"

#include "engine/platform/Services.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/effects/BigScenery.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

void HideLevel(World& world) {
  MapManager* maps = MapManager::Instance(world).get();
  if (Map* level = maps ? maps->currentMap.get() : nullptr) level->object().SetActive(false);
}

nlohmann::json LevelParams(PlayMode& mode) {
  nlohmann::json params = mode.State();
  return params;
}

}  // namespace

void PlayModes::Enter(World& world, std::unique_ptr<PlayMode> mode) {
  GameManager* gm = GameManager::Instance(world).get();
  UIManager* ui = UIManager::Instance(world).get();
  // Checked before anything changes: on a failure the mode passed in is destroyed and the current
  // one stays.
  if (!mode || !gm || !ui || !ui->mainPanel) return;
  // Set before Init, so silent() already holds while the mode's level is set up.
  mode_ = std::move(mode);
  Log(world, "mode started", LevelParams(*mode_));
  GameState::Of(world).GamePause();
  gm->Init(false);
  HideLevel(world);  // the menu view shows no level; the uncovering does
  ui->ChangeUIPanel(ui->mainPanel->object());
  if (gm->bigScenery) gm->bigScenery->Hide([&world] { GameState::Of(world).GameStart(); });
}

void PlayModes::Leave(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  UIManager* ui = UIManager::Instance(world).get();
  if (!mode_ || !gm || !ui) return;
  // Asked for while the mode still exists, since the reset below destroys it.
  ObjRef home(mode_->Home(world));
  Log(world, "mode left", LevelParams(*mode_));
  mode_.reset();
  GameState::Of(world).GamePause();
  if (Object* h = home.get()) ui->ChangeUIPanel(*h);
  // With `mode_` already empty, this flag alone keeps silent() true while the list's level is set
  // up again.
  leaving_ = true;
  gm->Init(false);
  leaving_ = false;
  if (gm->bigScenery) gm->bigScenery->Show(home.get());
}

void PlayModes::Next(World& world) {
  if (!mode_) return;
  // Advance moves the mode on before Init runs, so the set-up finds the new level.
  if (!mode_->Advance(world)) {
    Leave(world);
    return;
  }
  GameManager* gm = GameManager::Instance(world).get();
  UIManager* ui = UIManager::Instance(world).get();
  if (!gm || !ui || !ui->mainPanel) return;
  ui->ChangeUIPanel(ui->mainPanel->object());
  Log(world, "mode next", LevelParams(*mode_));
  gm->Init(false);
}

void PlayModes::Won(World& world, int32_t moves, int32_t stars) {
  if (!mode_) return;
  nlohmann::json params = LevelParams(*mode_);
  params["moves"] = moves;
  params["stars"] = stars;
  // Logged before the mode handles the win, so the state recorded is the one from before it.
  Log(world, "mode won", params);
  mode_->Won(world, moves, stars);
}

void PlayModes::Log(World& world, const std::string& event, nlohmann::json params) {
  world.services().log().Record(event, std::move(params));
}

nlohmann::json PlayModes::State() const {
  return mode_ ? mode_->State() : nlohmann::json(nullptr);
}

}  // namespace tare
