// The checker's rules that play levels through the solver: nothing below 0,
// every interaction ends, the level can be won, its recorded solution is one
// of the shortest, a level that introduces an interaction needs it, and only
// an introduction level is won by putting every prop on the scale.

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/Map.h"
#include "game/play/Prop.h"
#include "game/solver/Analysis.h"
#include "game/solver/Explorer.h"
#include "game/solver/LevelView.h"
#include "game/solver/Sandbox.h"
#include "tools/checker/CheckerLocal.h"
#include "tools/checker/DesignRules.h"
#include "tools/solver/SolverReport.h"

namespace tare::checker {

namespace {

using solver::Edge;
using solver::Graph;
using solver::NamedMove;

std::string MoveText(const Edge& e) {
  return e.held + "->" + e.partner;
}

// The numbers are indexes into g.edges in playing order, so two moves read "a->b, c->d". An empty
// list gives an empty string.
std::string MovesText(const Graph& g, const std::vector<int>& edges) {
  std::string out;
  for (int e : edges) out += (out.empty() ? "" : ", ") + MoveText(g.edges[static_cast<size_t>(e)]);
  return out;
}

std::vector<int> PathOf(const Graph& g, int node) {
  return g.PathTo(node);
}

// What the scale would show with every prop the player can pick at the start
// on it.
int32_t EveryPropOnTheScale(const Object& level) {
  rules::ScaleSum sum;
  // The const_cast is there for Walk; the lambda itself only reads. A prop that is inactive at the
  // start or on a layer other than kPickLayer adds nothing to the sum.
  Walk(const_cast<Object&>(level), [&](Object& o) {
    const Prop* p = o.Get<Prop>();
    if (p && o.layer == kPickLayer && ActiveWithin(o, level)) sum.Add(p->weight);
  });
  return sum.total();
}

// The object names of the props shown at the start, which a puzzle is made of.
std::vector<std::string> PropNames(const Object& level) {
  std::vector<std::string> out;
  Walk(const_cast<Object&>(level), [&](Object& o) {
    // Unlike the sum above, this does not ask for kPickLayer, so a shown prop that cannot be
    // picked is listed too.
    if (o.Get<Prop>() && ActiveWithin(o, level)) out.push_back(o.name);
  });
  return out;
}

// A search budget as the report names it.
std::string Budget(const std::string& limit) {
  // Level overrides only maxStates, so the memory and work limits quoted here are the defaults of
  // SearchOptions. A search given other limits would need them passed in here, or the report would
  // name the wrong figure. Shifting by 20 turns bytes into MiB: 268435456 gives 256.
  if (limit == "memory") return "memory (" + std::to_string(solver::SearchOptions{}.maxBytes >> 20) + " MiB)";
  if (limit == "work") return "work (" + std::to_string(solver::SearchOptions{}.maxWork) + " steps)";
  return std::to_string(kSolveStates) + " states";
}

}  // namespace

SolverRules::SolverRules(ContentLoader& loader, Report& report, DesignRules& design,
                         std::vector<std::string> scenePaths)
    : loader_(loader), report_(report), design_(design), scenePaths_(std::move(scenePaths)) {}

// Runs from cheap to costly: the target is judged by a plain sum, then the recorded solution is
// replayed, and only with `search` is the graph of states explored. Each early return drops every
// later rule for the level, so a rule that needs a complete graph must stay below the checks that
// establish one.
void SolverRules::Level(const std::string& levelFile, const Object& level, bool search, bool solutionNamed,
                        bool pastIntroduction) {
  const Map* map = level.Get<Map>();
  if (!map || TooManyProps(level)) return;
  const FileMap file(loader_, levelFile, true);
  const std::string root = file.ObjectAt({});
  const std::string target = file.FieldAt({}, "Map", "passLevelCondition");
  const std::string solution = file.FieldAt({}, "Map", "solution");

  // This needs no solver: the start weights are summed and judged once against the target. With
  // props of 200 and 300 and a target of 500 the level is reported, unless its Map marks it as an
  // introduction.
  if (!map->introduction &&
      rules::Judge(EveryPropOnTheScale(level), map->passLevelCondition) == rules::Verdict::Win)
    report_.Add(levelFile, target,
                "every prop on the scale makes the target " + std::to_string(map->passLevelCondition) +
                    "; expected a target that asks for a choice or an interaction, or an introduction level "
                    "(\"introduction\": true in its Map)");

  solver::Sandbox sandbox;
  solver::Explorer explorer(sandbox);
  const std::vector<NamedMove> recorded = solver::RecordedMoves(map->solution);
  solver::ReplayResult replay;
  // Without a named, non-empty solution the replay stays as constructed, and no finding about the
  // solution is made here. A replay error and a replay that merely fails to win are reported
  // apart, so one solution gives at most one of the two.
  if (solutionNamed && !recorded.empty()) {
    replay = explorer.Replay(level, recorded);
    if (!replay.error.empty())
      report_.Add(levelFile, solution,
                  "the recorded solution cannot be played: " + replay.error +
                      "; expected moves the solver can follow");
    else if (!replay.won())
      report_.Add(levelFile, solution,
                  "the recorded solution does not win when played as soon as each move allows (" +
                      std::to_string(replay.outcomes.size()) + " of " + std::to_string(recorded.size()) +
                      " moves played); expected it to end on the target");
  }
  // The interaction mechanics of the recorded solution, in order of first use.
  std::vector<Mechanic> used;
  // Scale moves are left out and repeats are dropped, while the order is kept: Scale, A, B, A
  // becomes A, B. NeededMechanics later asks about each entry once.
  for (Mechanic m : replay.mechanics)
    if (m != Mechanic::Scale && std::find(used.begin(), used.end(), m) == used.end()) used.push_back(m);
  if (!search) return;

  solver::SearchOptions options;
  options.maxStates = kSolveStates;
  options.reserved = scenePaths_;
  const Graph graph = explorer.Explore(level, options);
  if (!graph.error.empty()) return;
  // A node of 0 or more means such a state was found. It is reported before the completeness check
  // because one reachable case is proof enough, even from a search that ran out of budget.
  if (graph.belowZero.node >= 0)
    report_.Add(levelFile, root,
                "the weight of '" + graph.belowZero.prop + "' can fall to " +
                    std::to_string(graph.belowZero.weight) +
                    " (moves: " + MovesText(graph, PathOf(graph, graph.belowZero.node)) +
                    "); give it a higher minWeight or a smaller amount");
  // `stuck` is an edge index, with a negative value for none. The path leads to the state the edge
  // leaves from, and the edge itself is appended, so the listed moves end with the one that does
  // not finish.
  if (graph.stuck >= 0) {
    const Edge& e = graph.edges[static_cast<size_t>(graph.stuck)];
    std::vector<int> path = PathOf(graph, e.from);
    path.push_back(graph.stuck);
    report_.Add(levelFile, root,
                "the move " + MoveText(e) + " does not end within " +
                    std::to_string(static_cast<int>(solver::Explorer::kMoveCap)) + " s (moves: " +
                    MovesText(graph, path) + "); expected every interaction to put its prop back");
  }
  const solver::LevelAnalysis a = solver::Analysis::Of(graph);
  // A cut-off search cannot show that no win exists or that a win is the shortest, so the rules
  // below are skipped and nothing about this level reaches design_.
  if (!a.complete) {
    report_.Add(levelFile, root,
                "the solver reached its budget of " + Budget(a.limit) + " after " + std::to_string(a.states) +
                    " states " + (a.solvable ? "with a win found" : "without a win") +
                    "; expected a level whose every state it can reach (fewer props, or fewer moves each "
                    "can make), so that its rules are proven");
    return;
  }
  if (!a.solvable) {
    report_.Add(levelFile, target,
                "no sequence of moves reaches the target (the solver tried all " + std::to_string(a.states) +
                    " reachable states); expected a level that can be won");
    return;
  }
  // Equal length passes, so any of several shortest solutions may be recorded: 4 moves against 4
  // is accepted, 5 against 4 is reported. A recording that does not win is not compared.
  if (replay.won() && recorded.size() > a.shortest.size()) {
    std::string shortest;
    for (const NamedMove& m : a.shortest)
      shortest += (shortest.empty() ? "" : ", ") + m.first + "->" + m.second;
    report_.Add(levelFile, solution,
                "the recorded solution takes " + std::to_string(recorded.size()) + " moves but " +
                    std::to_string(a.shortest.size()) + " suffice (" + shortest +
                    "); expected one of the shortest");
  }
  if (replay.won()) NeededMechanics(levelFile, root, graph, used);
  // Breathers, and levels for which the caller leaves pastIntroduction false, are neither Broken
  // nor Held under this rule.
  if (pastIntroduction && !map->breather) {
    const std::vector<int> plain = solver::Analysis::ScaleOnlyWin(graph);
    // A non-empty path is a win by scale moves alone and doubles as the evidence in the message;
    // an empty one means there is none.
    if (!plain.empty())
      design_.Broken(
          design::kBreather, levelFile, target,
          "scale moves alone win it (" + MovesText(graph, plain) +
              "); expected a target that needs an interaction, or a breather (\"breather\": true in "
              "its Map, never two in a row)");
    else
      design_.Held(design::kBreather, levelFile);
  }
  // The shape is the mechanic of each move along a shortest win, repeats included. It comes from
  // the searched graph and not from the recorded solution, so it exists for levels with no
  // recording as well.
  std::vector<std::string> shape;
  for (int e : solver::Analysis::ShortestWin(graph))
    shape.push_back(MechanicName(graph.edges[static_cast<size_t>(e)].mechanic));
  design_.Puzzle(levelFile, PropNames(level), shape);
}

size_t PropCount(const Object& level) {
  // Counts through the solver's own LevelView, so the limit applies to the props the solver works
  // with and not to the list PropNames builds.
  return solver::LevelView(const_cast<Object&>(level)).props().size();
}

// The limit is inclusive: exactly kMaxLevelProps is still accepted. Level returns before any of
// its rules for a level above it.
bool TooManyProps(const Object& level) {
  return PropCount(level) > kMaxLevelProps;
}

// A mechanic of the recorded solution that some win does without is no part
// of the level's idea: the player may never meet it.
void SolverRules::NeededMechanics(const std::string& levelFile, const std::string& root, const Graph& graph,
                                  const std::vector<Mechanic>& used) {
  // Each dispensable mechanic gets its own Broken, while Held is given once and only if there was
  // none. An empty `used`, from a solution of scale moves alone, therefore counts as held.
  bool held = true;
  for (Mechanic m : used) {
    // An empty result means no win avoids the mechanic, which is what the rule wants. Otherwise
    // the edges form a win without it, and the message lists them.
    const std::vector<int> without = solver::Analysis::WinWithout(graph, m);
    if (without.empty()) continue;
    held = false;
    design_.Broken(design::kMechanicNeeded, levelFile, root,
                   "the recorded solution uses '" + std::string(MechanicName(m)) +
                       "' but the level is won without it (" + MovesText(graph, without) +
                       "); expected every win to need each mechanic of the recorded solution");
  }
  if (held) design_.Held(design::kMechanicNeeded, levelFile);
}

}  // namespace tare::checker
