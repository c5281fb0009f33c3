#include "game/solver/Explorer.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

#include "game/core/DataManager.h"
#include "game/core/GameState.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Rules.h"

namespace tare::solver {

// How a reached state is rebuilt: from its own parked copy, or by replaying
// `since` from the parked copy of `anchor` (scale moves, which are free, and
// the moves since a fire was lit). With what the search needs of it without
// a copy: each prop's weight, whether it can be picked and lies on the
// scale, and the drags onto partners the props' tables allow.
struct Explorer::Kept {
  Object* parked = nullptr;
  int anchor = -1;
  std::vector<Move> since;

  struct PropState {
    int32_t weight = 0;
    bool pickable = false;
    bool onScale = false;
    size_t flagAt = 0;  // where its scale flag sits in the key
    std::string name;   // as the driver names it
  };
  std::vector<PropState> props;
  std::vector<Move> partners;
  std::vector<std::string> kinds;  // one per partner move
  std::vector<Mechanic> mechanics;
};

namespace {

// The scale's judgement of a total, as the rulebook gives it.
Outcome Judged(int32_t total, int32_t target) {
  switch (rules::Judge(total, target)) {
    case rules::Verdict::Going: return Outcome::Quiet;
    case rules::Verdict::Win: return Outcome::Win;
    case rules::Verdict::Fail: return Outcome::Overload;
  }
  return Outcome::Quiet;
}

// The scale's test after every recount: at or above the target ends the level.
Outcome Recount(const LevelView& view, int32_t* total) {
  *total = view.ScaleTotal();
  return Judged(*total, view.target());
}

// The props a move can take up or reach: shown, and pickable or a touchable partner.
std::vector<std::string> StartProps(const LevelView& view, const std::vector<std::string>& reserved) {
  std::vector<std::string> out;
  for (size_t i = 0; i < view.props().size(); ++i) {
    Object& o = *view.props()[i];
    const int p = static_cast<int>(i);
    if (view.Shown(o) && (view.Pickable(p) || (o.tag == DataManager::tag_Prop && rules::Touchable(o))))
      out.push_back(view.DriverName(p, reserved));
  }
  return out;
}

}  // namespace

// The contact protocol is the game's; only the scale is played here, since
// the real one would end the level in play and lay out the real plate. Its
// rule is the same: every recount at or above the target ends the level.
Outcome Explorer::Play(Object& copy, const Move& move, int32_t* total) {
  const LevelView view(copy);
  Prop& held = view.prop(move.held);
  *total = 0;
  sandbox_.SetLevel(view.map());
  if (move.type == Move::Type::OntoScale) {
    held.isOnScale = true;
    return Recount(view, total);
  }
  const bool lifted = held.isOnScale;
  if (lifted) {
    held.isOnScale = false;
    if (const Outcome o = Recount(view, total); o != Outcome::Quiet) return o;
  }
  if (move.type == Move::Type::OffScale) {
    held.PutDown();
    return Outcome::Quiet;
  }
  PlayerOperation* player = &sandbox_.player();
  Object& partner = *view.props()[static_cast<size_t>(move.partner)];
  sandbox_.state().GameStart();
  player->prop = &held;
  held.OnContact(partner);
  if (held.isCanMove) {
    player->prop = nullptr;
    return lifted ? Outcome::Quiet : Outcome::Refused;
  }
  const Ref<Prop> ref(&held);
  const auto ended = [&] {
    return sandbox_.state().IsStateStart() && (!ref || ref->isCanMove || !view.Shown(ref->object()));
  };
  World& w = sandbox_.world();
  const double start = w.clock().time;
  while (!ended() && w.clock().time - start < kMoveCap) sandbox_.Advance(kMoveCap - (w.clock().time - start));
  player->prop = nullptr;
  if (!ended()) return Outcome::Stuck;
  const double settled = w.clock().time;
  while (sandbox_.Animating() && w.clock().time - settled < kSettleCap)
    sandbox_.Advance(kSettleCap - (w.clock().time - settled));
  return Outcome::Quiet;
}

Object& Explorer::Materialize(const std::vector<Kept>& kept, int node) {
  const Kept& k = kept[static_cast<size_t>(node)];
  if (k.parked) return sandbox_.Start(*k.parked);
  Object& copy = sandbox_.Start(*kept[static_cast<size_t>(k.anchor)].parked);
  int32_t total = 0;
  for (const Move& m : k.since) Play(copy, m, &total);
  return copy;
}

// One search: its graph, the states it keeps, and the interactions it has
// played, by the state of the props apart from the scale.
struct Explorer::Search {
  Explorer& explorer;
  SearchOptions options;
  Graph graph;
  std::vector<Kept> kept;
  std::unordered_map<std::string, int> index;
  std::deque<int> queue;
  // (props apart from the scale, held, partner) -> what it came to.
  struct Played {
    Outcome outcome;
    int state;  // for Quiet
    // For each prop of `state` (in its tree order), its index before the
    // move: a prop that moved in the tree (a knife hung on the stone) keeps
    // its place on the scale.
    std::vector<int> was;
  };
  std::unordered_map<std::string, Played> played;

  const Kept& at(int n) const { return kept[static_cast<size_t>(n)]; }

  std::string Core(int n) const {
    std::string key = graph.nodes[static_cast<size_t>(n)].key;
    for (const Kept::PropState& p : at(n).props) key[p.flagAt] = '?';
    return key;
  }

  // The record of a state read from its copy.
  Kept Read(const LevelView& view, std::string* key) const {
    Kept k;
    std::vector<size_t> flagAt;
    *key = view.Key(&flagAt);
    for (size_t i = 0; i < view.props().size(); ++i) {
      const int p = static_cast<int>(i);
      Kept::PropState ps;
      ps.weight = view.prop(p).weight;
      ps.pickable = view.Pickable(p);
      ps.onScale = view.prop(p).isOnScale;
      ps.flagAt = flagAt[i];
      if (options.names) ps.name = view.DriverName(p, options.reserved);
      k.props.push_back(std::move(ps));
    }
    k.partners = view.PartnerMoves();
    for (const Move& m : k.partners) {
      k.kinds.push_back(view.KindOf(m));
      k.mechanics.push_back(view.MechanicOf(m));
    }
    return k;
  }

  int Add(std::string key, Kept k, int parent, int via) {
    const int n = static_cast<int>(graph.nodes.size());
    const int depth = parent < 0 ? 0 : graph.nodes[static_cast<size_t>(parent)].depth + 1;
    graph.nodes.push_back({key, depth, via, false, {}});
    index.emplace(std::move(key), n);
    kept.push_back(std::move(k));
    queue.push_back(n);
    return n;
  }

  // A state simulated on `copy`: parked when nothing is left running, else
  // kept as `from`'s moves plus `m`.
  int AddPlayed(Object& copy, int from, int via, const Move& m) {
    const LevelView view(copy);
    std::string key;
    Kept k = Read(view, &key);
    if (const auto it = index.find(key); it != index.end()) return it->second;
    if (graph.nodes.size() >= options.maxStates) return -1;
    if (from < 0 || !explorer.sandbox_.Waiting()) {
      k.parked = &explorer.sandbox_.world().InstantiateTemplate(copy);
      k.anchor = static_cast<int>(graph.nodes.size());
    } else {
      k.anchor = at(from).anchor;
      k.since = at(from).since;
      k.since.push_back(m);
    }
    const int n = Add(std::move(key), std::move(k), from, via);
    if (graph.belowZero.node < 0)
      for (size_t i = 0; i < view.props().size(); ++i)
        if (const int32_t w = view.prop(static_cast<int>(i)).weight; w < 0) {
          graph.belowZero = {n, view.PathOf(static_cast<int>(i)), w};
          break;
        }
    if (options.onState) options.onState(n, copy);
    return n;
  }

  // The key of `like` with its props on the scale as `onScale` says.
  std::string KeyWithScale(int like, const std::vector<bool>& onScale) const {
    std::string key = graph.nodes[static_cast<size_t>(like)].key;
    for (size_t i = 0; i < onScale.size(); ++i) key[at(like).props[i].flagAt] = onScale[i] ? 'o' : '-';
    return key;
  }

  // `like` with its props on the scale as `onScale` says: the same props,
  // rebuilt by `like`'s moves and the scale moves that set the flags.
  int AddWithScale(int like, const std::vector<bool>& onScale, int parent, int via) {
    const Kept& l = at(like);
    std::string key = KeyWithScale(like, onScale);
    Kept k = l;
    k.parked = nullptr;
    k.anchor = l.anchor;
    for (size_t i = 0; i < k.props.size(); ++i) {
      Kept::PropState& p = k.props[i];
      if (p.onScale == onScale[i]) continue;
      p.onScale = onScale[i];
      k.since.push_back({onScale[i] ? Move::Type::OntoScale : Move::Type::OffScale, static_cast<int>(i), -1});
    }
    if (const auto it = index.find(key); it != index.end()) return it->second;
    if (graph.nodes.size() >= options.maxStates) return -1;
    const int n = Add(std::move(key), std::move(k), parent, via);
    if (options.onState) {
      Object& copy = explorer.Materialize(kept, n);
      options.onState(n, copy);
      explorer.sandbox_.Drop(copy);
    }
    return n;
  }

  Outcome Count(int32_t total, int32_t* out) const {
    *out = total;
    return Judged(total, graph.target);
  }

  // What a recount makes of state n's props with these on the scale.
  int32_t Total(const std::vector<bool>& onScale, int n) const {
    rules::ScaleSum sum;
    for (size_t i = 0; i < onScale.size(); ++i)
      if (onScale[i]) sum.Add(at(n).props[i].weight);
    return sum.total();
  }

  std::vector<bool> Flags(int n) const {
    std::vector<bool> f;
    for (const Kept::PropState& p : at(n).props) f.push_back(p.onScale);
    return f;
  }

  void Expand(int n);
  Outcome Interact(int n, const Move& m, int via, int* to);
};

// Onto the scale or off it: the scale's sum, no copy.
void Explorer::Search::Expand(int n) {
  const size_t count = at(n).props.size();
  for (size_t i = 0; i < count && graph.complete; ++i) {
    if (!at(n).props[i].pickable) continue;
    const Kept::PropState& p = at(n).props[i];
    Edge e;
    e.from = n;
    e.move = {p.onScale ? Move::Type::OffScale : Move::Type::OntoScale, static_cast<int>(i), -1};
    e.kind = kScaleKind;
    e.held = p.name;
    e.partner = p.onScale ? p.name : "scale";
    std::vector<bool> flags = Flags(n);
    flags[i] = !flags[i];
    e.outcome = Count(Total(flags, n), &e.total);
    if (e.outcome == Outcome::Win) e.end = std::hash<std::string>()(KeyWithScale(n, flags));
    if (e.outcome == Outcome::Quiet) {
      e.to = AddWithScale(n, flags, n, static_cast<int>(graph.edges.size()));
      if (e.to < 0) graph.complete = false;
    }
    graph.nodes[static_cast<size_t>(n)].out.push_back(static_cast<int>(graph.edges.size()));
    graph.edges.push_back(std::move(e));
  }
  const std::vector<Move> partners = at(n).partners;
  const std::vector<std::string> kinds = at(n).kinds;
  const std::vector<Mechanic> mechanics = at(n).mechanics;
  for (size_t i = 0; i < partners.size() && graph.complete; ++i) {
    const Move& m = partners[i];
    if (at(n).props[static_cast<size_t>(m.partner)].onScale) continue;
    Edge e;
    e.from = n;
    e.move = m;
    e.kind = kinds[i];
    e.mechanic = mechanics[i];
    e.held = at(n).props[static_cast<size_t>(m.held)].name;
    e.partner = at(n).props[static_cast<size_t>(m.partner)].name;
    // Lifted off first when it lay there, and only then recounted: a prop
    // taken up from the table leaves the scale as it was.
    e.outcome = Outcome::Quiet;
    if (at(n).props[static_cast<size_t>(m.held)].onScale) {
      std::vector<bool> flags = Flags(n);
      flags[static_cast<size_t>(m.held)] = false;
      e.outcome = Count(Total(flags, n), &e.total);
    }
    if (e.outcome == Outcome::Quiet) {
      e.total = 0;
      e.outcome = Interact(n, m, static_cast<int>(graph.edges.size()), &e.to);
    }
    if (e.outcome == Outcome::Refused) continue;
    if (e.outcome == Outcome::Stuck && graph.stuck < 0) graph.stuck = static_cast<int>(graph.edges.size());
    graph.nodes[static_cast<size_t>(n)].out.push_back(static_cast<int>(graph.edges.size()));
    graph.edges.push_back(std::move(e));
  }
}

// An interaction, played once per state of the props apart from the scale.
Outcome Explorer::Search::Interact(int n, const Move& m, int via, int* to) {
  *to = -1;
  const std::string key = Core(n) + "#" + std::to_string(m.held) + ">" + std::to_string(m.partner);
  Played result;
  if (const auto it = played.find(key); it != played.end()) {
    result = it->second;
  } else {
    Object& copy = explorer.Materialize(kept, n);
    const std::vector<Object*> before = LevelView(copy).props();
    int32_t total = 0;
    result.outcome = explorer.Play(copy, m, &total);
    result.state = result.outcome == Outcome::Quiet ? AddPlayed(copy, n, via, m) : -1;
    const LevelView after(copy);
    for (Object* o : after.props()) {
      const auto it = std::find(before.begin(), before.end(), o);
      result.was.push_back(it == before.end() ? -1 : static_cast<int>(it - before.begin()));
    }
    explorer.sandbox_.Drop(copy);
    if (result.outcome == Outcome::Quiet && result.state < 0) {
      graph.complete = false;
      return Outcome::Quiet;
    }
    played.emplace(key, result);
  }
  std::vector<bool> flags = Flags(n);
  const bool lifted = flags[static_cast<size_t>(m.held)];
  flags[static_cast<size_t>(m.held)] = false;
  if (result.outcome != Outcome::Quiet) {
    if (result.outcome != Outcome::Refused || !lifted) return result.outcome;
    *to = AddWithScale(n, flags, n, via);  // refused, but lifted off the scale on the way
  } else {
    std::vector<bool> after;
    for (int w : result.was) after.push_back(w >= 0 && flags[static_cast<size_t>(w)]);
    *to = AddWithScale(result.state, after, n, via);
  }
  if (*to < 0) graph.complete = false;
  return Outcome::Quiet;
}

// A search between its slices: what it found so far and where it stands.
struct SearchRun::State {
  Explorer::Search search;
  int winDepth = -1;  // the depth of the states whose moves won first
  bool done = false;
  bool dropped = false;

  // The copies the search keeps live in the sandbox until it ends.
  void DropKept() {
    if (dropped) return;
    dropped = true;
    for (Explorer::Kept& k : search.kept)
      if (k.parked) search.explorer.sandbox_.Drop(*k.parked);
  }
};

SearchRun::SearchRun() = default;
SearchRun::~SearchRun() {
  if (s_) s_->DropKept();
}
bool SearchRun::done() const {
  return !s_ || s_->done;
}
const Graph& SearchRun::graph() const {
  return s_->search.graph;
}

std::unique_ptr<SearchRun> Explorer::Begin(const Object& level, const SearchOptions& options) {
  auto run = std::unique_ptr<SearchRun>(new SearchRun());
  run->s_ = std::make_unique<SearchRun::State>(SearchRun::State{Search{*this, options, {}, {}, {}, {}, {}}});
  Search& s = run->s_->search;
  const Map* map = level.Get<Map>();
  if (!map) {
    s.graph.error = "the level's root has no Map";
    run->s_->done = true;
    return run;
  }
  s.graph.target = map->passLevelCondition;
  Object& start = sandbox_.Start(level);
  s.AddPlayed(start, -1, -1, {});
  if (options.names) s.graph.startProps = StartProps(LevelView(start), options.reserved);
  sandbox_.Drop(start);
  return run;
}

// Breadth first: with stopAtFirstWin, the layer of states whose moves won
// first is expanded to its end, so that every shortest win is known.
bool Explorer::Advance(SearchRun& run, size_t expansions) {
  SearchRun::State& r = *run.s_;
  Search& s = r.search;
  for (size_t i = 0; i < expansions && !r.done; ++i) {
    const bool layerDone =
        r.winDepth >= 0 &&
        (s.queue.empty() || s.graph.nodes[static_cast<size_t>(s.queue.front())].depth > r.winDepth);
    if (s.queue.empty() || !s.graph.complete || (s.options.stopAtFirstWin && layerDone)) {
      if (!s.queue.empty() && r.winDepth < 0) s.graph.complete = false;
      r.done = true;
      break;
    }
    const int n = s.queue.front();
    s.queue.pop_front();
    s.Expand(n);
    Node& node = s.graph.nodes[static_cast<size_t>(n)];
    node.expanded = true;
    for (int e : node.out)
      if (s.graph.edges[static_cast<size_t>(e)].outcome == Outcome::Win && r.winDepth < 0)
        r.winDepth = node.depth;
  }
  if (r.done) r.DropKept();
  return r.done;
}

Graph Explorer::Finish(std::unique_ptr<SearchRun> run) {
  while (!Advance(*run, std::numeric_limits<size_t>::max())) {
  }
  return std::move(run->s_->search.graph);
}

Graph Explorer::Explore(const Object& level, const SearchOptions& options) {
  return Finish(Begin(level, options));
}

ReplayResult Explorer::Replay(const Object& level, const std::vector<NamedMove>& moves) {
  ReplayResult result;
  if (!level.Get<Map>()) {
    result.error = "nothing to play: the level's root has no Map";
    return result;
  }
  Object& copy = sandbox_.Start(level);
  for (size_t i = 0; i < moves.size(); ++i) {
    const LevelView view(copy);
    Move m;
    std::string why;
    if (!view.Resolve(moves[i], &m, &why)) {
      result.error = "move " + std::to_string(i + 1) + ": " + why;
      break;
    }
    int32_t total = 0;
    result.kinds.push_back(view.KindOf(m));
    result.mechanics.push_back(view.MechanicOf(m));
    result.outcomes.push_back(Play(copy, m, &total));
    if (result.outcomes.back() != Outcome::Quiet && result.outcomes.back() != Outcome::Refused) break;
  }
  sandbox_.Drop(copy);
  return result;
}

}  // namespace tare::solver
