#pragma once
// What a search graph says about a level: whether and how it is won, how
// many ways there are, where it goes wrong, and one difficulty figure.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/solver/Explorer.h"
#include "game/solver/Graph.h"

namespace tare::solver {

struct Temptation {
  NamedMove move;     // an overload from a state that a shortest solution passes through
  int32_t total = 0;  // what the scale would have shown
};

struct LevelAnalysis {
  bool solvable = false;
  bool complete = true;  // the budget held every reachable state
  std::string limit;     // the budget that ended the search (Graph::limit), or empty
  size_t work = 0;       // Graph::work
  size_t states = 0;
  size_t deadEnds = 0;              // states from which no win is reachable (proven so)
  std::vector<NamedMove> shortest;  // one shortest solution
  std::vector<std::string> kinds;   // its interaction kinds, in order of first use
  int interactionMoves = 0;         // its moves that are not scale moves
  std::vector<std::string> needs;   // of those kinds, the ones that every win uses
  std::vector<Mechanic> mechanics;  // the shortest solution's mechanics, in order of first use (scale first)
  std::vector<Mechanic> mechanicNeeds;  // of its interaction mechanics, the ones that every win uses
  uint64_t shortestCount = 0;           // distinct shortest solutions (move sequences)
  // Distinct states the shortest solutions end in: the answers apart from
  // the order of their moves (1: the shortest answer is unique).
  uint64_t shortestEnds = 0;
  // Props shown at the start that no shortest solution takes up or reaches
  // (red herrings), by driver name.
  std::vector<std::string> herrings;
  std::vector<Temptation> temptations;
  bool plainOnly = false;  // a solution with scale moves only exists
  double deadEndShare() const {
    return states ? static_cast<double>(deadEnds) / static_cast<double>(states) : 0.0;
  }
  double difficulty = 0.0;
};

class Analysis {
 public:
  static LevelAnalysis Of(const Graph& graph);
  // The edges of a shortest win; of a shortest one that never uses `kind` or
  // `mechanic`; of a shortest one by scale moves alone. Empty when there is none.
  static std::vector<int> ShortestWin(const Graph& graph);
  static std::vector<int> WinWithout(const Graph& graph, const std::string& kind);
  static std::vector<int> WinWithout(const Graph& graph, Mechanic mechanic);
  static std::vector<int> ScaleOnlyWin(const Graph& graph);
  // Moves to the nearest win from each state of the graph; kNoWin where
  // none is known.
  static std::vector<int> DistanceToWin(const Graph& graph);
  static constexpr int kNoWin = std::numeric_limits<int>::max();
  // The figure of LevelAnalysis::difficulty (docs/solver.md explains it).
  static double Difficulty(const LevelAnalysis& a);
};

}  // namespace tare::solver
