#pragma once
// The game state of one world (GameContext). Only the drag input reads it:
// props can be picked, dragged and released only in Start.

#include <cstdint>

namespace tare {

class World;

enum class StateList : int32_t { None = 0, Pause = 1, Prepare = 2, Start = 3, Ending = 4 };

class GameState {
 public:
  // The state of the game in `world`.
  static GameState& Of(World& world);

  StateList CurrentState = StateList::None;

  // Every transition is allowed; setting the current state again is harmless.
  void GameNone() { CurrentState = StateList::None; }
  void GamePause() { CurrentState = StateList::Pause; }
  void GamePrepare() { CurrentState = StateList::Prepare; }
  void GameStart() { CurrentState = StateList::Start; }
  void GameEnding() { CurrentState = StateList::Ending; }

  bool IsStateNone() const { return CurrentState == StateList::None; }
  bool IsStatePause() const { return CurrentState == StateList::Pause; }
  bool IsStatePrepare() const { return CurrentState == StateList::Prepare; }
  bool IsStateStart() const { return CurrentState == StateList::Start; }
  bool IsStateEnding() const { return CurrentState == StateList::Ending; }
};

const char* StateName(StateList state);

}  // namespace tare
