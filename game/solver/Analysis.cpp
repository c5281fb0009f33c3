#include "game/solver/Analysis.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>

namespace tare::solver {

namespace {

constexpr int kFar = Analysis::kNoWin;

const Node& NodeAt(const Graph& g, int n) {
  return g.nodes[static_cast<size_t>(n)];
}
const Edge& EdgeAt(const Graph& g, int e) {
  return g.edges[static_cast<size_t>(e)];
}

// Moves to the nearest win from each state (kFar when none is known).
std::vector<int> WinDistances(const Graph& g) {
  std::vector<int> dist(g.nodes.size(), kFar);
  std::vector<std::vector<int>> into(g.nodes.size());
  std::deque<int> queue;
  for (const Edge& e : g.edges) {
    if (e.to >= 0) into[static_cast<size_t>(e.to)].push_back(e.from);
    if (e.outcome == Outcome::Win && dist[static_cast<size_t>(e.from)] == kFar) {
      dist[static_cast<size_t>(e.from)] = 1;
      queue.push_back(e.from);
    }
  }
  while (!queue.empty()) {
    const int n = queue.front();
    queue.pop_front();
    for (int from : into[static_cast<size_t>(n)]) {
      if (dist[static_cast<size_t>(from)] != kFar) continue;
      dist[static_cast<size_t>(from)] = dist[static_cast<size_t>(n)] + 1;
      queue.push_back(from);
    }
  }
  return dist;
}

// States from which an unexpanded state can be reached: what lies beyond the
// budget is unknown there.
std::vector<bool> Open(const Graph& g) {
  std::vector<bool> open(g.nodes.size(), false);
  std::vector<std::vector<int>> into(g.nodes.size());
  std::deque<int> queue;
  for (const Edge& e : g.edges)
    if (e.to >= 0) into[static_cast<size_t>(e.to)].push_back(e.from);
  for (size_t n = 0; n < g.nodes.size(); ++n)
    if (!g.nodes[n].expanded) {
      open[n] = true;
      queue.push_back(static_cast<int>(n));
    }
  while (!queue.empty()) {
    const int n = queue.front();
    queue.pop_front();
    for (int from : into[static_cast<size_t>(n)])
      if (!open[static_cast<size_t>(from)]) {
        open[static_cast<size_t>(from)] = true;
        queue.push_back(from);
      }
  }
  return open;
}

// Shortest move sequences from the start to each state, along breadth-first layers.
std::vector<uint64_t> Ways(const Graph& g) {
  std::vector<uint64_t> ways(g.nodes.size(), 0);
  if (!ways.empty()) ways[0] = 1;
  for (size_t n = 0; n < g.nodes.size(); ++n)
    for (int ei : g.nodes[n].out) {
      const Edge& e = EdgeAt(g, ei);
      if (e.to < 0 || NodeAt(g, e.to).depth != g.nodes[n].depth + 1) continue;
      uint64_t& w = ways[static_cast<size_t>(e.to)];
      w = std::max(w, w + ways[n]);  // saturates instead of wrapping
    }
  return ways;
}

// Whether the edge is a move of some shortest solution: it leaves a state
// that the solution reaches at its depth and brings the win one move nearer.
bool OnAShortestWin(const Graph& g, const Edge& e, const std::vector<int>& dist, int length) {
  const int depth = NodeAt(g, e.from).depth;
  if (e.outcome == Outcome::Win) return depth == length - 1;
  if (e.to < 0 || dist[static_cast<size_t>(e.from)] != length - depth) return false;
  return NodeAt(g, e.to).depth == depth + 1 && dist[static_cast<size_t>(e.to)] == length - depth - 1;
}

NamedMove Named(const Edge& e) {
  return {e.held, e.partner};
}

// A breadth-first search over the graph's edges that pass `keep`; the edges
// of the shortest win found, or empty.
template <class Keep>
std::vector<int> SearchWin(const Graph& g, Keep keep) {
  if (g.nodes.empty()) return {};
  std::vector<int> via(g.nodes.size(), -2);
  via[0] = -1;
  std::deque<int> queue = {0};
  while (!queue.empty()) {
    const int n = queue.front();
    queue.pop_front();
    for (int ei : NodeAt(g, n).out) {
      const Edge& e = EdgeAt(g, ei);
      if (!keep(e)) continue;
      if (e.outcome == Outcome::Win) {
        std::vector<int> path = {ei};
        for (int at = n; via[static_cast<size_t>(at)] >= 0; at = EdgeAt(g, via[static_cast<size_t>(at)]).from)
          path.insert(path.begin(), via[static_cast<size_t>(at)]);
        return path;
      }
      if (e.to < 0 || via[static_cast<size_t>(e.to)] != -2) continue;
      via[static_cast<size_t>(e.to)] = ei;
      queue.push_back(e.to);
    }
  }
  return {};
}

}  // namespace

LevelAnalysis Analysis::Of(const Graph& g) {
  LevelAnalysis a;
  a.complete = g.complete;
  a.limit = g.limit;
  a.work = g.work;
  a.states = g.nodes.size();
  const std::vector<int> dist = WinDistances(g);
  const std::vector<bool> open = Open(g);
  for (size_t n = 0; n < g.nodes.size(); ++n)
    if (dist[n] == kFar && !open[n]) ++a.deadEnds;
  const std::vector<int> path = ShortestWin(g);
  a.solvable = !path.empty();
  a.plainOnly = !ScaleOnlyWin(g).empty();
  if (!a.solvable) {
    a.difficulty = Difficulty(a);
    return a;
  }
  for (int ei : path) {
    const Edge& e = EdgeAt(g, ei);
    a.shortest.push_back(Named(e));
    if (e.kind != kScaleKind) ++a.interactionMoves;
    if (e.kind != kScaleKind && std::find(a.kinds.begin(), a.kinds.end(), e.kind) == a.kinds.end())
      a.kinds.push_back(e.kind);
  }
  for (const std::string& k : a.kinds)
    if (WinWithout(g, k).empty()) a.needs.push_back(k);
  for (int ei : path)
    if (const Mechanic m = EdgeAt(g, ei).mechanic;
        std::find(a.mechanics.begin(), a.mechanics.end(), m) == a.mechanics.end())
      a.mechanics.push_back(m);
  for (Mechanic m : a.mechanics)
    if (m != Mechanic::Scale && WinWithout(g, m).empty()) a.mechanicNeeds.push_back(m);
  const int length = static_cast<int>(path.size());
  const std::vector<uint64_t> ways = Ways(g);
  std::set<size_t> ends;
  std::set<std::string> used;
  for (const Edge& e : g.edges) {
    const Node& from = NodeAt(g, e.from);
    if (OnAShortestWin(g, e, dist, length)) used.insert({e.held, e.partner});
    if (e.outcome == Outcome::Win && from.depth == length - 1) {
      a.shortestCount = std::max(a.shortestCount, a.shortestCount + ways[static_cast<size_t>(e.from)]);
      ends.insert(e.end);
      continue;
    }
    const int toWin = dist[static_cast<size_t>(e.from)];
    const bool onTrack = toWin != kFar && from.depth + toWin == length;
    if (e.outcome == Outcome::Overload && onTrack) a.temptations.push_back({Named(e), e.total});
  }
  a.shortestEnds = ends.size();
  for (const std::string& p : g.startProps)
    if (!used.count(p)) a.herrings.push_back(p);
  a.difficulty = Difficulty(a);
  return a;
}

std::vector<int> Analysis::DistanceToWin(const Graph& g) {
  return WinDistances(g);
}

std::vector<int> Analysis::ShortestWin(const Graph& g) {
  return SearchWin(g, [](const Edge&) { return true; });
}

std::vector<int> Analysis::WinWithout(const Graph& g, const std::string& kind) {
  return SearchWin(g, [&](const Edge& e) { return e.kind != kind; });
}

std::vector<int> Analysis::ScaleOnlyWin(const Graph& g) {
  return SearchWin(g, [](const Edge& e) { return e.kind == kScaleKind; });
}

std::vector<int> Analysis::WinWithout(const Graph& g, Mechanic mechanic) {
  return SearchWin(g, [&](const Edge& e) { return e.mechanic != mechanic; });
}

// Length first; each interaction is a step to think through; a level whose
// answer is a plain sum is easier than one that needs an interaction; traps
// (states with no way back to a win, overloads on the way) add; several
// shortest answers make one easier to find.
double Analysis::Difficulty(const LevelAnalysis& a) {
  if (!a.solvable) return 0.0;
  const double length = static_cast<double>(a.shortest.size());
  const double interactions = static_cast<double>(a.interactionMoves);
  const double deadShare = a.deadEndShare();
  const double traps = std::min<double>(static_cast<double>(a.temptations.size()), 4.0);
  const double ways = std::log2(static_cast<double>(std::max<uint64_t>(a.shortestCount, 1)));
  const double d =
      length + interactions + (a.plainOnly ? 0.0 : 1.0) + 3.0 * deadShare + 0.5 * traps - 0.5 * ways;
  return std::round(std::max(1.0, d) * 10.0) / 10.0;
}

}  // namespace tare::solver
