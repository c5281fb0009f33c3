/*
 * Runs one breadth-first search from the level as given and turns its graph into the first move of
 * a shortest win, or into the reason there is none.
 */
#include "game/solver/Hint.h"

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
  if (!graph.error.empty()) return hint;
  // Breadth first, so the first win found is a shortest one.
  for (size_t i = 0; i < graph.edges.size(); ++i) {
    const Edge& win = graph.edges[i];
    if (win.outcome != Outcome::Win) continue;
    // A winning edge leads to no node, so the path to its source state is taken and the edge
    // added. A win straight from the start has an empty path, which becomes length 1.
    std::vector<int> path = graph.PathTo(win.from);
    path.push_back(static_cast<int>(i));
    hint.kind = Hint::Kind::Move;
    hint.move = graph.edges[static_cast<size_t>(path.front())].move;
    hint.movesToWin = static_cast<int>(path.size());
    return hint;
  }
  // With no win edge found, only a fully expanded graph proves that none can be reached.
  hint.kind = graph.complete ? Hint::Kind::DeadEnd : Hint::Kind::OutOfReach;
  return hint;
}

}  // namespace tare::solver
