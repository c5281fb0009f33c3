#pragma once
// The search over a level as play explores it: from a quiet state, every drag
// the rules allow is played on a fresh copy of that state through the game's
// own contact protocol, the sandbox stepped until the held prop's interaction
// has ended and its animations have run out; the state it leaves is hashed
// by the props' weights, flags and which objects exist. Breadth first, within
// a budget counted in states (never in seconds), so every machine gets the
// same answer.
//
// The player is taken to act as soon as play lets them: a fire that is still
// burning when the next drag starts burns on. Such a state cannot be kept as
// a copy (running routines do not copy), so it is rebuilt by replaying its
// moves from the last state in which nothing was left burning.
//
// Scale moves need no copy at all: their outcome is the scale's sum. And an
// interaction does the same whatever lies on the scale (the held prop is
// lifted first, a partner on the plate cannot be reached), so it is played
// once for each state of the props apart from the scale, and its result is
// reused with the scale as the other states have it.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Scene.h"
#include "game/solver/Graph.h"
#include "game/solver/LevelView.h"
#include "game/solver/Sandbox.h"

namespace tare::solver {

struct SearchOptions {
  // The budgets: distinct states, what the search holds (bytes, roughly) and
  // its work (props visited and objects stepped, a measure of its time that
  // every machine counts alike). Reaching one ends the search; the graph is
  // then not complete, and Graph::limit names the budget.
  size_t maxStates = 20000;
  size_t maxBytes = size_t{256} << 20;
  size_t maxWork = 10'000'000;
  // Ends once the first win is found and every state as near the start as
  // the one it was won from is expanded: every shortest win is then known
  // (a hint needs no more).
  bool stopAtFirstWin = false;
  // Props that can stand in for one another (LevelView::Interchangeable) are
  // moved one for all: of identical coins, only the first off the scale is put
  // on and only the last on it taken off, so states that only swap them are
  // one state. Off only to measure what that saves.
  bool mergeInterchangeable = true;
  // Driver names for the edges (a hint needs none).
  bool names = true;
  // Each state's key also as LevelView::Canonical lays it (Node::canonical):
  // for looking up a state in which other props than the search's stand in
  // for one another.
  bool canonicalKeys = false;
  // Paths of objects outside the level that names must not collide with.
  std::vector<std::string> reserved;
  // Called with each new state's copy (active, in the sandbox) as it is found.
  std::function<void(int node, const Object& copy)> onState;
};

// A recorded move as the driver takes it: [FROM, TO].
using NamedMove = std::pair<std::string, std::string>;

// A level's recorded solution ([[FROM, TO], [FROM, TO, wait] ...], the
// Map's `solution`) as moves; entries that name no two objects are left out.
std::vector<NamedMove> RecordedMoves(const nlohmann::json& solution);

struct ReplayResult {
  std::vector<Outcome> outcomes;    // one per move played
  std::vector<std::string> kinds;   // the interaction kind of each, or "scale"
  std::vector<Mechanic> mechanics;  // the mechanic of each, as the state before it had it
  std::string error;                // the move that could not be played, and why
  bool won() const { return !outcomes.empty() && outcomes.back() == Outcome::Win; }
};

// A search advanced a slice at a time (Explorer::Begin): for a search that
// must not hold a frame up. It uses its explorer's sandbox while it lives.
class SearchRun {
 public:
  ~SearchRun();
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;
  bool done() const;
  // What it found so far; once done, the search's whole answer.
  const Graph& graph() const;

 private:
  friend class Explorer;
  struct State;
  SearchRun();
  std::unique_ptr<State> s_;
};

class Explorer {
 public:
  explicit Explorer(Sandbox& sandbox) : sandbox_(sandbox) {}

  // `level` is a level template or the level in play; it is only copied.
  Graph Explore(const Object& level, const SearchOptions& options = {});
  // The same search in slices: Begin copies the start, each Advance expands
  // up to `expansions` states (true once the search is done), Finish runs it
  // to its end and hands its graph over.
  std::unique_ptr<SearchRun> Begin(const Object& level, const SearchOptions& options = {});
  bool Advance(SearchRun& run, size_t expansions);
  Graph Finish(std::unique_ptr<SearchRun> run);
  // Plays recorded moves from the start of `level`, stopping at the first
  // that ends the level or cannot be played.
  ReplayResult Replay(const Object& level, const std::vector<NamedMove>& moves);
  // Plays one move on `copy` (a level copy active in this explorer's
  // sandbox) as the search plays it: an interaction until it has ended and
  // its animations have run out. `total` receives the scale's total.
  Outcome PlayMove(Object& copy, const Move& move, int32_t* total) { return Play(copy, move, total); }

  // Game time an interaction may take before the move counts as stuck.
  static constexpr double kMoveCap = 30.0;
  // Time the animations that an interaction leaves behind may run.
  static constexpr double kSettleCap = 5.0;

 private:
  friend class SearchRun;
  struct Props;
  struct Kept;
  struct Search;
  Outcome Play(Object& copy, const Move& move, int32_t* total);
  void Step(double cap, size_t props);
  static size_t FrameWork(size_t props);
  Object& Materialize(const std::vector<Kept>& kept, int node);

  Sandbox& sandbox_;
  // Work done by the search under way: props visited and objects stepped,
  // a measure of its time that every machine counts alike.
  size_t work_ = 0;
};

}  // namespace tare::solver
