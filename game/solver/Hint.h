#pragma once
// The hint: the next move of a shortest win from the level as it stands,
// the first move of an interaction where one of the shortest wins starts
// with one (a drop onto the scale is the move the player finds alone). The
// search starts from a copy of the level in play (its props' current
// weights, flags and places, not a replay from the level's start), so a
// hint asked for after a wrong move still leads to a win when one is left.
// HintBook answers most hints from the level's whole graph, searched once;
// this search from the level as it stands is for the states it does not hold.

#include <cstddef>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/solver/Graph.h"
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

// The states a hint may search: every level the content checker passes
// reaches all its states within this many, so on those a hint never stops
// short of an answer.
inline constexpr size_t kHintStates = 20000;

Hint FindHint(const Object& level, size_t maxStates = kHintStates);
// The same in a sandbox of the caller's.
Hint FindHint(const Object& level, Sandbox& sandbox, size_t maxStates);

// The edge out of `node` that starts a shortest win, by the distances to a
// win of Analysis::DistanceToWin: the first interaction among them, else the
// first of them; -1 when no win is known from there.
int FirstMoveOfAShortestWin(const Graph& graph, int node, const std::vector<int>& distances);

}  // namespace tare::solver
