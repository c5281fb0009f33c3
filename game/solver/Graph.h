#pragma once
// The states of a level that a search reached, and the moves between them.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/play/Mechanic.h"
#include "game/solver/Move.h"

namespace tare::solver {

struct Edge {
  int from = -1;
  int to = -1;  // the state it led to; -1 for an ending, a refused move or one past the budget
  Move move;
  Outcome outcome = Outcome::Quiet;
  int32_t total = 0;    // what the scale counted, for a move that ended the level
  std::string held;     // driver names: the held prop, and the partner, "scale", or the
  std::string partner;  // held prop again for a lift off the scale ("drag X X")
  std::string kind;     // the interaction kind, or "scale"
  Mechanic mechanic = Mechanic::Scale;
  // For a win, a hash of the state it ends in: two orders of the same moves end alike.
  size_t end = 0;
};

struct Node {
  std::string key;
  // With SearchOptions::canonicalKeys, the key as LevelView::Canonical lays it.
  std::string canonical;
  int depth = 0;
  int via = -1;  // the edge that first reached it
  bool expanded = false;
  std::vector<int> out;
};

struct Graph {
  std::vector<Node> nodes;  // breadth-first order; 0 is the start
  std::vector<Edge> edges;
  int32_t target = 0;
  // Every state reachable from the start was expanded within the budget.
  bool complete = true;
  // The budget that ended the search ("states", "memory", "work"), or empty.
  std::string limit;
  // The work the search did (SearchOptions::maxWork counts it).
  size_t work = 0;
  // Why nothing could be searched (no level, no drag controller).
  std::string error;

  // The first state (in breadth-first order) in which a weight was below 0.
  struct BelowZero {
    int node = -1;
    std::string prop;
    int32_t weight = 0;
  };
  BelowZero belowZero;
  int stuck = -1;  // the first edge whose interaction never ended
  // Driver names of the props shown at the start that a move can take or
  // reach (with SearchOptions::names).
  std::vector<std::string> startProps;

  // The edges from the start to `node`, in order.
  std::vector<int> PathTo(int node) const {
    std::vector<int> path;
    for (int n = node; n > 0 && nodes[static_cast<size_t>(n)].via >= 0;) {
      const int e = nodes[static_cast<size_t>(n)].via;
      path.insert(path.begin(), e);
      n = edges[static_cast<size_t>(e)].from;
    }
    return path;
  }
};

}  // namespace tare::solver
