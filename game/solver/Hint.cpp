/*
 * Searches breadth first from the level as given, measures the states' distances to a win and
 * returns the first move of a shortest one.
 */
#include "game/solver/Hint.h"

#include "game/solver/Analysis.h"
#include "game/solver/Explorer.h"

namespace tare::solver {

Hint FindHint(const Object& level, size_t maxStates) {
  Sandbox sandbox;
  return FindHint(level, sandbox, maxStates);
}

Hint FindHint(const Object& level, Sandbox& sandbox, size_t maxStates) {
  Explorer explorer(sandbox);
  SearchOptions options;
  options.maxStates = maxStates;
  options.stopAtFirstWin = true;
  options.names = false;
  const Graph graph = explorer.Explore(level, options);
  Hint hint;
  hint.states = graph.nodes.size();
  // The kind is still NoLevel here; past this check node 0 exists, so dist[0] can be read.
  if (!graph.error.empty() || graph.nodes.empty()) return hint;
  const std::vector<int> dist = Analysis::DistanceToWin(graph);
  const int first = FirstMoveOfAShortestWin(graph, 0, dist);
  if (first < 0) {
    // Only a complete graph proves that no win is left.
    hint.kind = graph.complete ? Hint::Kind::DeadEnd : Hint::Kind::OutOfReach;
    return hint;
  }
  hint.kind = Hint::Kind::Move;
  hint.move = graph.edges[static_cast<size_t>(first)].move;
  hint.movesToWin = dist[0];
  return hint;
}

int FirstMoveOfAShortestWin(const Graph& g, int node, const std::vector<int>& dist) {
  const int left = dist[static_cast<size_t>(node)];
  if (left == Analysis::kNoWin) return -1;
  int best = -1;
  for (int ei : g.nodes[static_cast<size_t>(node)].out) {
    const Edge& e = g.edges[static_cast<size_t>(ei)];
    // A winning edge has no target state (to is -1), so its outcome is tested before dist is
    // indexed. With left at 3, an edge qualifies only if its target is at 2.
    const bool shortest =
        e.outcome == Outcome::Win ? left == 1 : e.to >= 0 && dist[static_cast<size_t>(e.to)] == left - 1;
    if (!shortest) continue;
    if (e.move.type == Move::Type::OntoPartner) return ei;
    if (best < 0) best = ei;
  }
  return best;
}

}  // namespace tare::solver
