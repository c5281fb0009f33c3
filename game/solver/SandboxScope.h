#pragma once
// While a search runs, the props of its level copies must act as in play
// without touching the game in play: the global game state, the drag
// controller's held prop and the level that the level manager names are the
// search's for the time being, and the audio and vibration managers are out
// of reach (props then stay silent). Everything is put back when the scope
// ends, so a hint asked for in the middle of a level leaves no trace.

#include "engine/scene/Scene.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrateManager.h"
#include "game/play/Prop.h"

namespace tare {
class PlayerOperation;
}

namespace tare::solver {

class SandboxScope {
 public:
  SandboxScope();
  ~SandboxScope();
  SandboxScope(const SandboxScope&) = delete;
  SandboxScope& operator=(const SandboxScope&) = delete;

  // The drag controller the contact protocol goes through; null when the
  // scene has none (then no interaction can be played).
  PlayerOperation* player() const { return player_; }
  // The level whose props are moving now (the knife returns under it after a cut).
  void SetLevel(Map* level);

 private:
  PlayerOperation* player_ = nullptr;
  StateList state_;
  Ref<Prop> held_;
  Ref<Map> level_;
  Ref<AudioManager> audio_;
  Ref<VibrateManager> vibrate_;
};

}  // namespace tare::solver
