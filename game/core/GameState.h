#pragma once
// The one global game state. Only the drag input reads it: props can be
// picked, dragged and released only in Start.

#include <cstdint>

namespace tare {

enum class StateList : int32_t { None = 0, Pause = 1, Prepare = 2, Start = 3, Ending = 4 };

class GameState {
 public:
  static StateList CurrentState;

  // Every transition is allowed; setting the current state again is harmless.
  static void GameNone() { CurrentState = StateList::None; }
  static void GamePause() { CurrentState = StateList::Pause; }
  static void GamePrepare() { CurrentState = StateList::Prepare; }
  static void GameStart() { CurrentState = StateList::Start; }
  static void GameEnding() { CurrentState = StateList::Ending; }

  static bool IsStateNone() { return CurrentState == StateList::None; }
  static bool IsStatePause() { return CurrentState == StateList::Pause; }
  static bool IsStatePrepare() { return CurrentState == StateList::Prepare; }
  static bool IsStateStart() { return CurrentState == StateList::Start; }
  static bool IsStateEnding() { return CurrentState == StateList::Ending; }
};

const char* StateName(StateList state);

}  // namespace tare
