#include "game/core/GameState.h"

namespace tare {

const char* StateName(StateList state) {
  switch (state) {
    case StateList::None: return "None";
    case StateList::Pause: return "Pause";
    case StateList::Prepare: return "Prepare";
    case StateList::Start: return "Start";
    case StateList::Ending: return "Ending";
  }
  return "None";  // a value outside the enumeration reads as the initial state
}

}  // namespace tare
