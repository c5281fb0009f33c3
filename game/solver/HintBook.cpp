#include "game/solver/HintBook.h"

#include "game/core/Map.h"
#include "game/play/Prop.h"
#include "game/solver/Analysis.h"
#include "game/solver/LevelView.h"

namespace tare::solver {

namespace {

// A prop of the level with a routine running: a fire burning on.
bool SomethingRuns(const Object& level) {
  const LevelView view(const_cast<Object&>(level));
  for (size_t i = 0; i < view.props().size(); ++i)
    if (level.world().scheduler().CountFor(view.prop(static_cast<int>(i))) > 0) return true;
  return false;
}

}  // namespace

HintBook::HintBook(const Object& level) : level_(level), explorer_(sandbox_) {
  SearchOptions options;
  options.maxStates = kHintStates;
  options.names = false;
  options.canonicalKeys = true;
  run_ = explorer_.Begin(level, options);
  if (!run_->graph().nodes.empty()) startKey_ = run_->graph().nodes.front().key;
}

HintBook::~HintBook() = default;

size_t HintBook::states() const {
  return done_ ? graph_.nodes.size() : run_->graph().nodes.size();
}

bool HintBook::Advance(size_t expansions) {
  for (size_t i = 0; !done_ && i < expansions; ++i) {
    if (!explorer_.Advance(*run_, 1)) continue;
    graph_ = explorer_.Finish(std::move(run_));
    dist_ = Analysis::DistanceToWin(graph_);
    for (size_t n = 0; n < graph_.nodes.size(); ++n)
      index_.emplace(graph_.nodes[n].canonical, static_cast<int>(n));
    done_ = true;
  }
  return done_;
}

Hint HintBook::Answer(const Object& inPlay) {
  const LevelView view(const_cast<Object&>(inPlay));
  std::vector<size_t> flagAt;
  const std::string key = view.Key(&flagAt);
  if (key == startKey_) {
    const Hint recorded = Recorded(inPlay);
    if (recorded.kind == Hint::Kind::Move) return recorded;
  }
  if (done_ && graph_.complete) {
    const std::vector<int> group = view.Interchangeable();
    if (const auto it = index_.find(LevelView::Canonical(key, flagAt, group)); it != index_.end())
      return FromGraph(it->second, key, flagAt, group);
  }
  Hint hint = FindHint(inPlay, sandbox_, kHintStates);
  if (hint.kind == Hint::Kind::DeadEnd && SomethingRuns(inPlay)) hint.kind = Hint::Kind::OutOfReach;
  return hint;
}

// The graph's state `node` is the state in play (`key`, its scale flags at
// `flagAt`) but for which props of a group lie on the scale: each prop of the
// graph's move is told as the one in play of its group with the same scale
// flag and the same rank among those that have it.
Hint HintBook::FromGraph(int node, const std::string& key, const std::vector<size_t>& flagAt,
                         const std::vector<int>& group) const {
  Hint hint;
  hint.states = graph_.nodes.size();
  const int first = FirstMoveOfAShortestWin(graph_, node, dist_);
  if (first < 0) {
    hint.kind = Hint::Kind::DeadEnd;
    return hint;
  }
  const std::string& known = graph_.nodes[static_cast<size_t>(node)].key;
  const auto inPlay = [&](int i) {
    if (i < 0 || known.size() != key.size() || static_cast<size_t>(i) >= flagAt.size()) return i;
    const char flag = known[flagAt[static_cast<size_t>(i)]];
    int rank = 0;
    for (int j = 0; j < i; ++j)
      rank += group[static_cast<size_t>(j)] == group[static_cast<size_t>(i)] &&
              known[flagAt[static_cast<size_t>(j)]] == flag;
    for (size_t j = 0; j < group.size(); ++j)
      if (group[j] == group[static_cast<size_t>(i)] && key[flagAt[j]] == flag && rank-- == 0)
        return static_cast<int>(j);
    return i;
  };
  hint.kind = Hint::Kind::Move;
  hint.move = graph_.edges[static_cast<size_t>(first)].move;
  hint.move.held = inPlay(hint.move.held);
  hint.move.partner = inPlay(hint.move.partner);
  hint.movesToWin = dist_[static_cast<size_t>(node)];
  return hint;
}

// The recorded solution's first move, as the level in play names its props.
Hint HintBook::Recorded(const Object& inPlay) const {
  Hint hint;
  const Map* map = inPlay.Get<Map>();
  if (!map || !map->solution.is_array() || map->solution.empty()) return hint;
  const nlohmann::json& first = map->solution.front();
  if (!first.is_array() || first.size() < 2 || !first[0].is_string() || !first[1].is_string()) return hint;
  const LevelView view(const_cast<Object&>(inPlay));
  std::string why;
  if (!view.Resolve({first[0].get<std::string>(), first[1].get<std::string>()}, &hint.move, &why))
    return hint;
  hint.kind = Hint::Kind::Move;
  hint.movesToWin = static_cast<int>(map->solution.size());
  return hint;
}

}  // namespace tare::solver
