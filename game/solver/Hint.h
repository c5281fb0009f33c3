#pragma once
// The hint: the next move of a shortest win from the level as it stands. The
// search starts from a copy of the level in play (its props' current weights,
// flags and places, not a replay from the level's start), so a hint asked for
// after a wrong move still leads to a win when one is left.

#include <cstddef>

#include "engine/scene/Scene.h"
#include "game/solver/Move.h"
#include "game/solver/Sandbox.h"

namespace tare::solver {

struct Hint {
  enum class Kind {
    Move,        // `move` starts a shortest win
    DeadEnd,     // no win is reachable any more: only a replay helps
    OutOfReach,  // no win within the budget (the level may still be winnable)
    NoLevel,     // nothing to search (no level, no drag controller)
  };
  Kind kind = Kind::NoLevel;
  Move move;           // indices into the level's props in tree order (LevelView::props)
  int movesToWin = 0;  // with `move` itself
  size_t states = 0;   // states the search took
};

// The state budget of a hint: enough for every shipped level from any state
// its play reaches, small enough for a frame's worth of time on a phone
// (bench/hint_bench.cpp measures it).
inline constexpr size_t kHintStates = 400;

Hint FindHint(const Object& level, size_t maxStates = kHintStates);
// The same in a sandbox of the caller's.
Hint FindHint(const Object& level, Sandbox& sandbox, size_t maxStates);

}  // namespace tare::solver
