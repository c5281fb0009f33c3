#pragma once
// The hints of one level, answered from its whole state graph: searched once
// from the level's start in slices of a few states while the level is
// played (HintView advances it every frame, so no frame is held up), after
// which a hint from any state the graph holds is a lookup. While the level is
// as it starts, the hint is the first move of its recorded solution, the one
// the level is about. A state the graph does not hold (a fire lit at another
// moment than the search lit it), or any state while the graph is still
// being searched, is answered by a search from the level as it stands
// (FindHint); that search never says "no win" about a level in which
// something still burns, since a copy cannot carry the fire's time on.
// The graph moves one of identical props for all (the first coin off the
// scale is the one put on), so a state is looked up by its canonical key
// (LevelView::Canonical) and the graph's move is told of the props in play
// that stand where the graph's did.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/solver/Explorer.h"
#include "game/solver/Hint.h"

namespace tare::solver {

class HintBook {
 public:
  // `level` is the level's template; it must outlive the book.
  explicit HintBook(const Object& level);
  ~HintBook();
  HintBook(const HintBook&) = delete;
  HintBook& operator=(const HintBook&) = delete;

  const Object& level() const { return level_; }
  // Searches on for `expansions` more states; true once the whole graph is
  // known. Counted in states, not in time, so that a run at the fixed step
  // knows the same of the graph at the same frame on every machine and under
  // any load, and answers the same hints.
  bool Advance(size_t expansions);
  bool done() const { return done_; }
  size_t states() const;

  // The hint for `inPlay`, a copy of the level being played (active).
  Hint Answer(const Object& inPlay);

 private:
  Hint FromGraph(int node, const std::string& key, const std::vector<size_t>& flagAt,
                 const std::vector<int>& group) const;
  Hint Recorded(const Object& inPlay) const;

  const Object& level_;
  Sandbox sandbox_;
  Explorer explorer_;
  std::unique_ptr<SearchRun> run_;
  Graph graph_;  // once done
  std::vector<int> dist_;
  std::unordered_map<std::string, int> index_;  // canonical state keys
  std::string startKey_;
  bool done_ = false;
};

}  // namespace tare::solver
