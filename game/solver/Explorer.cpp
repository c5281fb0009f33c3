#include "game/solver/Explorer.h"

#include <deque>
#include <unordered_map>

#include "game/core/GameState.h"
#include "game/play/PlayerOperation.h"
#include "game/solver/SandboxScope.h"

namespace tare::solver {

// How a reached state is rebuilt: from its own parked copy, or (while a fire
// burns) by replaying `since` from the parked copy of `anchor`.
struct Explorer::Kept {
  Object* parked = nullptr;
  int anchor = -1;
  std::vector<Move> since;
  int dependents = 0;  // unexpanded states that replay from this one
};

namespace {

// The scale's test after every recount: at or above the target ends the level.
Outcome Recount(const LevelView& view, int32_t* total) {
  *total = view.ScaleTotal();
  if (*total < view.target()) return Outcome::Quiet;
  return *total == view.target() ? Outcome::Win : Outcome::Overload;
}

void CheckFloor(const LevelView& view, int node, Graph& graph) {
  if (graph.belowZero.node >= 0) return;
  for (size_t i = 0; i < view.props().size(); ++i) {
    const int32_t w = view.prop(static_cast<int>(i)).weight;
    if (w >= 0) continue;
    graph.belowZero = {node, view.PathOf(static_cast<int>(i)), w};
    return;
  }
}

}  // namespace

// The contact protocol is the game's; only the scale is played here, since
// the real one would end the level in play and lay out the real plate. Its
// rule is the same: every recount at or above the target ends the level.
Outcome Explorer::Play(SandboxScope& scope, Object& copy, const Move& move, int32_t* total) {
  const LevelView view(copy);
  Prop& held = view.prop(move.held);
  *total = 0;
  scope.SetLevel(view.map());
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
  PlayerOperation* player = scope.player();
  if (!player) return Outcome::Stuck;
  Object& partner = *view.props()[static_cast<size_t>(move.partner)];
  GameState::GameStart();
  player->prop = &held;
  held.OnContact(partner);
  if (held.isCanMove) {
    player->prop = nullptr;
    return lifted ? Outcome::Quiet : Outcome::Refused;
  }
  const Ref<Prop> ref(&held);
  const auto ended = [&] {
    return GameState::IsStateStart() && (!ref || ref->isCanMove || !view.Shown(ref->object()));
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

Object& Explorer::Materialize(SandboxScope& scope, std::vector<Kept>& kept, int node) {
  const Kept& k = kept[static_cast<size_t>(node)];
  if (k.parked) return sandbox_.Start(*k.parked);
  Object& copy = sandbox_.Start(*kept[static_cast<size_t>(k.anchor)].parked);
  int32_t total = 0;
  for (const Move& m : k.since) Play(scope, copy, m, &total);
  return copy;
}

Graph Explorer::Explore(const Object& level, const SearchOptions& options) {
  Graph graph;
  SandboxScope scope;
  const Map* map = level.Get<Map>();
  if (!map) {
    graph.error = "the level's root has no Map";
    return graph;
  }
  if (!scope.player()) {
    graph.error = "the scene has no drag controller (GameManager.player)";
    return graph;
  }
  graph.target = map->passLevelCondition;
  std::vector<Kept> kept;
  std::unordered_map<std::string, int> index;
  std::deque<int> queue;
  const auto release = [&](int n) {
    Kept& k = kept[static_cast<size_t>(n)];
    if (!k.parked || k.dependents > 0 || !graph.nodes[static_cast<size_t>(n)].expanded) return;
    sandbox_.Drop(*k.parked);
    k.parked = nullptr;
  };
  // A new state, kept as a parked copy of `copy` when `park` (nothing left
  // burning), else as its moves from the parent's anchor.
  const auto add = [&](const std::string& key, Object* copy, const LevelView& view, int parent, int via,
                       const Move* m) {
    const int n = static_cast<int>(graph.nodes.size());
    const int depth = parent < 0 ? 0 : graph.nodes[static_cast<size_t>(parent)].depth + 1;
    graph.nodes.push_back({key, depth, via, false, {}});
    index.emplace(key, n);
    Kept k;
    if (copy) {
      k.parked = &sandbox_.world().InstantiateTemplate(*copy);
      k.anchor = n;
    } else {
      const Kept& p = kept[static_cast<size_t>(parent)];
      k.anchor = p.anchor;
      k.since = p.parked ? std::vector<Move>{} : p.since;
      k.since.push_back(*m);
      ++kept[static_cast<size_t>(k.anchor)].dependents;
    }
    kept.push_back(std::move(k));
    CheckFloor(view, n, graph);
    queue.push_back(n);
    return n;
  };

  {
    Object& start = sandbox_.Start(level);
    const LevelView view(start);
    add(view.Key(), &start, view, -1, -1, nullptr);
    sandbox_.Drop(start);
  }
  bool won = false;
  while (!queue.empty() && !(won && options.stopAtFirstWin) && graph.complete) {
    const int n = queue.front();
    queue.pop_front();
    // Scale moves are played on the state's copy and undone; each
    // interaction needs a fresh copy of its own.
    Object* work = &Materialize(scope, kept, n);
    bool fresh = true;
    const std::vector<Move> moves = LevelView(*work).Moves();
    for (size_t i = 0; i < moves.size() && graph.complete; ++i) {
      const bool onScale = moves[i].type != Move::Type::OntoPartner;
      if (!fresh) {
        work = &Materialize(scope, kept, n);
        fresh = true;
      }
      const LevelView view(*work);
      Edge e;
      e.from = n;
      e.move = moves[i];
      e.kind = view.KindOf(e.move);
      if (options.names) {
        e.held = view.DriverName(e.move.held, options.reserved);
        e.partner = e.move.type == Move::Type::OntoScale  ? "scale"
                    : e.move.type == Move::Type::OffScale ? e.held
                                                          : view.DriverName(e.move.partner, options.reserved);
      }
      Prop& held = view.prop(e.move.held);
      const bool wasOnScale = held.isOnScale;
      e.outcome = Play(scope, *work, e.move, &e.total);
      fresh = onScale;
      if (e.outcome == Outcome::Quiet) {
        const std::string key = view.Key();
        if (const auto it = index.find(key); it != index.end())
          e.to = it->second;
        else if (graph.nodes.size() < options.maxStates)
          e.to = add(key, onScale || sandbox_.Waiting() ? nullptr : work, view, n,
                     static_cast<int>(graph.edges.size()), &e.move);
        else
          graph.complete = false;
      }
      if (onScale) held.isOnScale = wasOnScale;
      if (!fresh) sandbox_.Drop(*work);
      if (e.outcome == Outcome::Refused) continue;
      if (e.outcome == Outcome::Stuck && graph.stuck < 0) graph.stuck = static_cast<int>(graph.edges.size());
      won = won || e.outcome == Outcome::Win;
      graph.nodes[static_cast<size_t>(n)].out.push_back(static_cast<int>(graph.edges.size()));
      graph.edges.push_back(std::move(e));
    }
    if (fresh) sandbox_.Drop(*work);
    graph.nodes[static_cast<size_t>(n)].expanded = true;
    Kept& k = kept[static_cast<size_t>(n)];
    if (!k.parked) {
      --kept[static_cast<size_t>(k.anchor)].dependents;
      release(k.anchor);
    }
    release(n);
  }
  if (!queue.empty() && !won) graph.complete = false;
  for (Kept& k : kept)
    if (k.parked) sandbox_.Drop(*k.parked);
  return graph;
}

bool Explorer::Resolve(const LevelView& view, const NamedMove& named, Move* move, std::string* error) const {
  const auto find = [&](const std::string& name) {
    int found = -1;
    for (size_t i = 0; i < view.props().size(); ++i) {
      const Object& o = *view.props()[i];
      const std::string path = view.root().name + "/" + view.PathOf(static_cast<int>(i));
      const bool hit = o.name == name || path == name ||
                       (path.size() > name.size() &&
                        path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0);
      if (!hit || !view.Shown(o)) continue;
      if (found >= 0) return -2;
      found = static_cast<int>(i);
    }
    return found;
  };
  const int held = find(named.first);
  if (held < 0) {
    *error = "'" + named.first + "' names " + (held == -2 ? "more than one shown prop" : "no shown prop");
    return false;
  }
  const bool onScale = view.prop(held).isOnScale;
  if (named.second == "scale" || named.second == named.first) {
    *move = {onScale ? Move::Type::OffScale : Move::Type::OntoScale, held, -1};
    return true;
  }
  const int partner = find(named.second);
  if (partner < 0) {
    *error = "'" + named.second + "' names " + (partner == -2 ? "more than one shown prop" : "no shown prop");
    return false;
  }
  *move = {Move::Type::OntoPartner, held, partner};
  return true;
}

ReplayResult Explorer::Replay(const Object& level, const std::vector<NamedMove>& moves) {
  ReplayResult result;
  SandboxScope scope;
  if (!scope.player() || !level.Get<Map>()) {
    result.error = "nothing to play: no level or no drag controller";
    return result;
  }
  Object& copy = sandbox_.Start(level);
  for (size_t i = 0; i < moves.size(); ++i) {
    const LevelView view(copy);
    Move m;
    std::string why;
    if (!Resolve(view, moves[i], &m, &why)) {
      result.error = "move " + std::to_string(i + 1) + ": " + why;
      break;
    }
    int32_t total = 0;
    result.kinds.push_back(view.KindOf(m));
    result.outcomes.push_back(Play(scope, copy, m, &total));
    if (result.outcomes.back() != Outcome::Quiet && result.outcomes.back() != Outcome::Refused) break;
  }
  sandbox_.Drop(copy);
  return result;
}

}  // namespace tare::solver
