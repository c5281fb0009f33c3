#include "game/solver/Explorer.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "game/core/DataManager.h"
#include "game/core/GameState.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Rules.h"

namespace tare::solver {

// What states that differ only in what lies on the scale share: their props
// (weights, whether each can be picked, names, groups of interchangeable
// props), the drags onto partners the props' tables allow, and their key
// apart from the scale flags.
struct Explorer::Props {
  std::string core;            // the key, with '?' for every scale flag
  std::vector<size_t> flagAt;  // where each prop's scale flag sits in it
  std::vector<int32_t> weight;
  std::vector<bool> pickable;
  std::vector<std::string> name;  // as the driver names each (with SearchOptions::names)
  std::vector<int> group;         // LevelView::Interchangeable
  std::vector<Move> partners;
  std::vector<std::string> kinds;  // one per partner move
  std::vector<Mechanic> mechanics;
  size_t bytes = 0;  // what the record holds, roughly
};

// How a reached state is rebuilt: from its own parked copy, or by replaying
// `since` (the interactions since a fire was lit) from the parked copy of
// `anchor` and then laying the props on the scale as `onScale` says (scale
// moves take no time, so their order among the interactions is not kept).
struct Explorer::Kept {
  Object* parked = nullptr;
  int anchor = -1;
  std::vector<Move> since;
  std::shared_ptr<const Props> props;
  std::vector<bool> onScale;
  int64_t total = 0;  // what lies on the scale, summed whole
};

namespace {

// The scale's judgement of a total, as the rulebook gives it.
Outcome Judged(int32_t total, int32_t target) {
  switch (rules::Judge(total, target)) {
    case rules::Verdict::Going:
      return Outcome::Quiet;
    case rules::Verdict::Win:
      return Outcome::Win;
    case rules::Verdict::Fail:
      return Outcome::Overload;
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
  const std::vector<std::string> names = view.DriverNames(reserved);
  for (size_t i = 0; i < view.props().size(); ++i) {
    Object& o = *view.props()[i];
    const int p = static_cast<int>(i);
    if (view.Shown(o) && (view.Pickable(p) || (o.tag == DataManager::tag_Prop && rules::Touchable(o))))
      out.push_back(names[i]);
  }
  return out;
}

// Every object below `o` as its depth and name, in tree order: two trees of
// one shape give their objects the same paths.
void TreeShape(const Object& o, int depth, std::string* out) {
  for (const Object* c : o.children()) {
    *out += std::to_string(depth) + ":" + std::to_string(c->name.size()) + ":" + c->name;
    TreeShape(*c, depth + 1, out);
  }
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
  const size_t props = view.props().size();
  while (!ended() && w.clock().time - start < kMoveCap) Step(kMoveCap - (w.clock().time - start), props);
  player->prop = nullptr;
  if (!ended()) return Outcome::Stuck;
  const double settled = w.clock().time;
  while (sandbox_.Animating() && w.clock().time - settled < kSettleCap)
    Step(kSettleCap - (w.clock().time - settled), props);
  return Outcome::Quiet;
}

// One frame of the sandbox, counted as work as its worst case costs: the
// contacts among the props it steps grow as their square when they crowd.
void Explorer::Step(double cap, size_t props) {
  sandbox_.Advance(cap);
  work_ += FrameWork(props);
}

size_t Explorer::FrameWork(size_t props) {
  return 1 + props + props * props / 8;
}

Object& Explorer::Materialize(const std::vector<Kept>& kept, int node) {
  const Kept& k = kept[static_cast<size_t>(node)];
  work_ += 8 * k.onScale.size() + FrameWork(k.onScale.size());
  if (k.parked) return sandbox_.Start(*k.parked);
  Object& copy = sandbox_.Start(*kept[static_cast<size_t>(k.anchor)].parked);
  int32_t total = 0;
  for (const Move& m : k.since) Play(copy, m, &total);
  const LevelView view(copy);
  for (size_t i = 0; i < k.onScale.size() && i < view.props().size(); ++i) {
    Prop& p = view.prop(static_cast<int>(i));
    if (p.isOnScale == k.onScale[i]) continue;
    p.isOnScale = k.onScale[i];
    if (!p.isOnScale) p.PutDown();
  }
  return copy;
}

// One search: its graph, the states it keeps, and the interactions it has
// played, by the state of the props apart from the scale.
struct Explorer::Search {
  Explorer& explorer;
  SearchOptions options;
  Graph graph;
  std::vector<Kept> kept;
  // Each key's hash, to the states that have it (one, but for a collision).
  std::unordered_map<size_t, std::vector<int>> index;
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
  // The driver names of the props, by the shape of the level's tree (every
  // object's depth and name, in tree order), which is all they depend on:
  // most moves leave the tree as it was.
  std::unordered_map<std::string, std::vector<std::string>> names;
  size_t bytes = 0;  // what the search holds, roughly

  const Kept& at(int n) const { return kept[static_cast<size_t>(n)]; }

  // Ends the search at a budget: the graph is then not complete, and says which.
  bool Over() {
    const char* limit = graph.nodes.size() >= options.maxStates ? "states"
                        : bytes >= options.maxBytes             ? "memory"
                        : explorer.work_ >= options.maxWork     ? "work"
                                                                : nullptr;
    if (limit && graph.limit.empty()) graph.limit = limit;
    return limit != nullptr;
  }

  // The driver names of the props of `view`, found once for each shape of tree.
  const std::vector<std::string>& NamesOf(const LevelView& view) {
    std::string shape = view.root().name;
    TreeShape(view.root(), 0, &shape);
    auto it = names.find(shape);
    if (it == names.end()) {
      bytes += shape.size() + 32;
      it = names.emplace(std::move(shape), view.DriverNames(options.reserved)).first;
      for (const std::string& n : it->second) bytes += n.size() + 32;
    }
    return it->second;
  }

  // The record of a state's props read from its copy.
  std::shared_ptr<const Props> Read(const LevelView& view) {
    auto p = std::make_shared<Props>();
    p->core = view.Key(&p->flagAt);
    for (size_t at : p->flagAt) p->core[at] = '?';
    p->group = view.Interchangeable();
    p->name = options.names ? NamesOf(view) : std::vector<std::string>(view.props().size());
    for (size_t i = 0; i < view.props().size(); ++i) {
      const int at = static_cast<int>(i);
      p->weight.push_back(view.prop(at).weight);
      p->pickable.push_back(view.Pickable(at));
      p->bytes += p->name.back().size() + sizeof(size_t) + sizeof(int32_t) + sizeof(int);
    }
    p->partners = view.PartnerMoves();
    for (const Move& m : p->partners) {
      p->kinds.push_back(view.KindOf(m));
      p->mechanics.push_back(view.MechanicOf(m));
    }
    p->bytes += sizeof(Props) + p->core.size() + p->partners.size() * (sizeof(Move) + sizeof(Mechanic) + 32);
    explorer.work_ += 8 * view.props().size() + view.props().size() * view.props().size();
    return p;
  }

  std::string KeyOf(const Props& p, const std::vector<bool>& onScale) const {
    std::string key = p.core;
    for (size_t i = 0; i < onScale.size(); ++i) key[p.flagAt[i]] = onScale[i] ? 'o' : '-';
    explorer.work_ += onScale.size();
    return key;
  }

  int Find(const std::string& key, size_t hash) const {
    const auto it = index.find(hash);
    if (it != index.end())
      for (int n : it->second)
        if (graph.nodes[static_cast<size_t>(n)].key == key) return n;
    return -1;
  }

  int Add(std::string key, size_t hash, Kept k, int parent, int via) {
    const int n = static_cast<int>(graph.nodes.size());
    const int depth = parent < 0 ? 0 : graph.nodes[static_cast<size_t>(parent)].depth + 1;
    std::string canonical =
        options.canonicalKeys ? LevelView::Canonical(key, k.props->flagAt, k.props->group) : std::string();
    bytes += sizeof(Node) + sizeof(Kept) + key.size() + canonical.size() + k.onScale.size() / 8 +
             k.since.size() * sizeof(Move) + 32;
    graph.nodes.push_back({std::move(key), std::move(canonical), depth, via, false, {}});
    index[hash].push_back(n);
    kept.push_back(std::move(k));
    queue.push_back(n);
    return n;
  }

  // A state simulated on `copy`: parked when nothing is left running, else
  // kept as `from`'s moves plus `m`.
  int AddPlayed(Object& copy, int from, int via, const Move& m) {
    const LevelView view(copy);
    Kept k;
    k.props = Read(view);
    for (size_t i = 0; i < view.props().size(); ++i) {
      k.onScale.push_back(view.prop(static_cast<int>(i)).isOnScale);
      if (k.onScale.back()) k.total += k.props->weight[i];
    }
    std::string key = KeyOf(*k.props, k.onScale);
    const size_t hash = std::hash<std::string>()(key);
    if (const int found = Find(key, hash); found >= 0) return found;
    if (Over()) return -1;
    bytes += k.props->bytes;
    if (from < 0 || !explorer.sandbox_.Waiting()) {
      k.parked = &explorer.sandbox_.world().InstantiateTemplate(copy);
      k.anchor = static_cast<int>(graph.nodes.size());
    } else {
      k.anchor = at(from).anchor;
      k.since = at(from).since;
      k.since.push_back(m);
    }
    const int n = Add(std::move(key), hash, std::move(k), from, via);
    if (graph.belowZero.node < 0)
      for (size_t i = 0; i < view.props().size(); ++i)
        if (const int32_t w = view.prop(static_cast<int>(i)).weight; w < 0) {
          graph.belowZero = {n, view.PathOf(static_cast<int>(i)), w};
          break;
        }
    if (options.onState) options.onState(n, copy);
    return n;
  }

  // `like` with its props on the scale as `onScale` says: the same props,
  // rebuilt by `like`'s moves with the scale laid out as the flags say.
  int AddWithScale(int like, const std::vector<bool>& onScale, int parent, int via) {
    const Kept& l = at(like);
    std::string key = KeyOf(*l.props, onScale);
    const size_t hash = std::hash<std::string>()(key);
    if (const int found = Find(key, hash); found >= 0) return found;
    if (Over()) return -1;
    Kept k;
    k.anchor = l.anchor;
    k.since = l.since;
    k.props = l.props;
    k.onScale = onScale;
    for (size_t i = 0; i < onScale.size(); ++i)
      if (onScale[i]) k.total += l.props->weight[i];
    const int n = Add(std::move(key), hash, std::move(k), parent, via);
    if (options.onState) {
      Object& copy = explorer.Materialize(kept, n);
      options.onState(n, copy);
      explorer.sandbox_.Drop(copy);
    }
    return n;
  }

  // The scale's judgement of a recount whose weights sum to `sum`.
  Outcome Count(int64_t sum, int32_t* out) const {
    *out = rules::Saturate(sum);
    return Judged(*out, graph.target);
  }

  static std::vector<int> Representatives(const Props& p, const std::vector<bool>& onScale);
  void Expand(int n);
  void ScaleMoves(int n, const std::vector<int>& rep);
  void PartnerMoves(int n, const std::vector<int>& rep);
  Outcome Interact(int n, const Move& m, int via, int* to);
};

// Of each group of interchangeable props, the one whose moves stand for all
// the group's: the first of those off the scale, the last of those on it. So
// of identical coins, the first is put on and the last taken off, and states
// that only swap coins are never told apart.
std::vector<int> Explorer::Search::Representatives(const Props& p, const std::vector<bool>& onScale) {
  std::vector<int> firstOff(p.group.size(), -1), lastOn(p.group.size(), -1), rep(p.group.size());
  for (size_t i = 0; i < p.group.size(); ++i) {
    const size_t g = static_cast<size_t>(p.group[i]);
    if (onScale[i])
      lastOn[g] = static_cast<int>(i);
    else if (firstOff[g] < 0)
      firstOff[g] = static_cast<int>(i);
  }
  for (size_t i = 0; i < p.group.size(); ++i) {
    const size_t g = static_cast<size_t>(p.group[i]);
    rep[i] = onScale[i] ? lastOn[g] : firstOff[g];
  }
  return rep;
}

void Explorer::Search::Expand(int n) {
  std::vector<int> rep = Representatives(*at(n).props, at(n).onScale);
  if (!options.mergeInterchangeable)
    for (size_t i = 0; i < rep.size(); ++i) rep[i] = static_cast<int>(i);
  ScaleMoves(n, rep);
  PartnerMoves(n, rep);
}

// Onto the scale or off it: the scale's sum, no copy.
void Explorer::Search::ScaleMoves(int n, const std::vector<int>& rep) {
  const std::shared_ptr<const Props> props = at(n).props;
  const size_t count = props->weight.size();
  explorer.work_ += count;
  for (size_t i = 0; i < count && graph.complete; ++i) {
    if (!props->pickable[i] || rep[i] != static_cast<int>(i)) continue;
    const bool on = at(n).onScale[i];
    Edge e;
    e.from = n;
    e.move = {on ? Move::Type::OffScale : Move::Type::OntoScale, static_cast<int>(i), -1};
    e.kind = kScaleKind;
    e.held = props->name[i];
    e.partner = on ? props->name[i] : "scale";
    std::vector<bool> flags = at(n).onScale;
    flags[i] = !on;
    e.outcome = Count(at(n).total + (on ? -1 : 1) * int64_t{props->weight[i]}, &e.total);
    if (e.outcome == Outcome::Win) e.end = std::hash<std::string>()(KeyOf(*props, flags));
    if (e.outcome == Outcome::Quiet) {
      e.to = AddWithScale(n, flags, n, static_cast<int>(graph.edges.size()));
      if (e.to < 0) graph.complete = false;
    }
    bytes += sizeof(Edge) + e.held.size() + e.partner.size();
    graph.nodes[static_cast<size_t>(n)].out.push_back(static_cast<int>(graph.edges.size()));
    graph.edges.push_back(std::move(e));
  }
}

// Onto a partner: the held prop is lifted off the scale first, when it lies there.
void Explorer::Search::PartnerMoves(int n, const std::vector<int>& rep) {
  const std::shared_ptr<const Props> props = at(n).props;
  for (size_t i = 0; i < props->partners.size() && graph.complete; ++i) {
    const Move& m = props->partners[i];
    const size_t held = static_cast<size_t>(m.held), partner = static_cast<size_t>(m.partner);
    if (at(n).onScale[partner] || rep[held] != m.held || rep[partner] != m.partner) continue;
    Edge e;
    e.from = n;
    e.move = m;
    e.kind = props->kinds[i];
    e.mechanic = props->mechanics[i];
    e.held = props->name[held];
    e.partner = props->name[partner];
    // Lifted off first when it lay there, and only then recounted: a prop
    // taken up from the table leaves the scale as it was.
    e.outcome = Outcome::Quiet;
    if (at(n).onScale[held]) e.outcome = Count(at(n).total - int64_t{props->weight[held]}, &e.total);
    if (e.outcome == Outcome::Quiet) {
      e.total = 0;
      e.outcome = Interact(n, m, static_cast<int>(graph.edges.size()), &e.to);
    }
    if (e.outcome == Outcome::Refused) continue;
    if (e.outcome == Outcome::Stuck && graph.stuck < 0) graph.stuck = static_cast<int>(graph.edges.size());
    bytes += sizeof(Edge) + e.held.size() + e.partner.size() + e.kind.size();
    graph.nodes[static_cast<size_t>(n)].out.push_back(static_cast<int>(graph.edges.size()));
    graph.edges.push_back(std::move(e));
  }
}

// An interaction, played once per state of the props apart from the scale.
Outcome Explorer::Search::Interact(int n, const Move& m, int via, int* to) {
  *to = -1;
  const std::string key = at(n).props->core + "#" + std::to_string(m.held) + ">" + std::to_string(m.partner);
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
    bytes += key.size() + result.was.size() * sizeof(int) + sizeof(Played) + 32;
    played.emplace(key, result);
  }
  std::vector<bool> flags = at(n).onScale;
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
  run->s_ =
      std::make_unique<SearchRun::State>(SearchRun::State{Search{*this, options, {}, {}, {}, {}, {}, {}}});
  Search& s = run->s_->search;
  const Map* map = level.Get<Map>();
  if (!map) {
    s.graph.error = "the level's root has no Map";
    run->s_->done = true;
    return run;
  }
  s.graph.target = map->passLevelCondition;
  work_ = 0;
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
  s.graph.work = work_;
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

std::vector<NamedMove> RecordedMoves(const nlohmann::json& solution) {
  std::vector<NamedMove> out;
  if (!solution.is_array()) return out;
  for (const auto& m : solution)
    if (m.is_array() && m.size() >= 2 && m[0].is_string() && m[1].is_string())
      out.push_back({m[0].get<std::string>(), m[1].get<std::string>()});
  return out;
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
