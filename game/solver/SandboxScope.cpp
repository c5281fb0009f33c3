/*
 * Saves the game's globals on construction and writes them back on destruction, so that a search
 * may overwrite them in between. A manager or player that is absent is skipped.
 */
#include "game/solver/SandboxScope.h"

#include "game/core/GameManager.h"
#include "game/core/MapManager.h"
#include "game/play/PlayerOperation.h"

namespace tare::solver {

SandboxScope::SandboxScope() : state_(GameState::CurrentState) {
  if (GameManager* gm = GameManager::Instance.get()) player_ = gm->player.get();
  if (player_) held_ = player_->prop;
  if (MapManager* maps = MapManager::Instance.get()) level_ = maps->currentMap;
  audio_ = AudioManager::Instance;
  vibrate_ = VibrateManager::Instance;
  // Cleared only after both are saved above; the other order would leave the destructor nothing to
  // put back.
  AudioManager::Instance = nullptr;
  VibrateManager::Instance = nullptr;
}

SandboxScope::~SandboxScope() {
  AudioManager::Instance = audio_;
  VibrateManager::Instance = vibrate_;
  if (MapManager* maps = MapManager::Instance.get()) maps->currentMap = level_;
  if (player_) player_->prop = held_;
  GameState::CurrentState = state_;
}

void SandboxScope::SetLevel(Map* level) {
  if (MapManager* maps = MapManager::Instance.get()) maps->currentMap = level;
}

}  // namespace tare::solver
