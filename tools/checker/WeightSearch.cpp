// The weight-floor search: moves played breadth-first on inactive copies of
// a level, through the game's own contact protocol.

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "tools/checker/CheckerLocal.h"

namespace tare::checker {

namespace {

// Bounds of the search for a weight below 0: moves in a row and distinct
// quiescent states per level (counts, not time, so the result is the same on
// every machine). Reaching one ends the search without a problem.
constexpr int kFloorDepth = 6;
constexpr size_t kFloorStates = 300;
// The search steps the world coarsely, and gives up on a move after this much
// game time.
constexpr double kFloorStep = 0.05;
constexpr double kFloorMoveCap = 20.0;

namespace reach {

// One quiescent state of a level: an inactive copy, and the moves that led there.
struct State {
  Object* root;
  std::vector<std::string> moves;
};

std::string PathBelow(Object& o, Object& root) {
  return Join(Segments(o, &root));
}

// Active itself and under active parents below `root`, whose own flag (off
// while the state waits in the queue) does not count.
bool ShownBelow(const Object& o, const Object& root) {
  for (const Object* p = &o; p && p != &root; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

// What tells two states apart: every prop's place, name, active flag and weight.
std::string Key(Object& root) {
  std::string key;
  for (Object* o : PropObjects(root))
    key += PathBelow(*o, root) + "|" + (ShownBelow(*o, root) ? "1" : "0") + "|" +
           std::to_string(o->Get<Prop>()->weight) + ";";
  return key;
}

// The moves of a state, as indices into PropObjects: the held prop on the
// pick layer, the other any other active object tagged Prop.
std::vector<std::pair<size_t, size_t>> Moves(Object& root) {
  const std::vector<Object*> props = PropObjects(root);
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t a = 0; a < props.size(); ++a) {
    if (props[a]->layer != kPickLayer || !ShownBelow(*props[a], root)) continue;
    for (size_t b = 0; b < props.size(); ++b)
      if (b != a && props[b]->tag == DataManager::tag_Prop && ShownBelow(*props[b], root))
        out.push_back({a, b});
  }
  return out;
}

}  // namespace reach

}  // namespace

// Weights move only by WeightReduce/WeightAdd, which test their own bound
// before the change and do not clamp: a level whose amounts overshoot a
// minimum lets some sequence of moves take a weight below 0. The search plays
// moves breadth-first from the level's start, on copies, and stops at the
// first such weight.
void CheckFloor(World& world, ContentLoader& loader, Report& report, const std::string& levelFile,
                Object& start) {
  GameManager* gm = GameManager::Instance.get();
  PlayerOperation* player = gm ? gm->player.get() : nullptr;
  if (!player || !start.Get<Map>()) return;
  const FileMap file(loader, levelFile, true);
  const StateList stateBefore = GameState::CurrentState;
  std::vector<Object*> made;  // every copy, destroyed at the end
  std::set<std::string> seen = {reach::Key(start)};
  std::deque<reach::State> queue = {{&start, {}}};
  // A fresh active copy of a state, after its first frame.
  const auto Play = [&](Object& state) -> Object& {
    Object& w = world.Instantiate(state);
    made.push_back(&w);
    w.SetActive(true);
    world.Frame(kFloorStep);
    return w;
  };
  bool done = false;
  while (!queue.empty() && !done && seen.size() < kFloorStates) {
    const reach::State state = queue.front();
    queue.pop_front();
    if (static_cast<int>(state.moves.size()) >= kFloorDepth) continue;
    Object* work = nullptr;
    for (const auto& [ai, bi] : reach::Moves(*state.root)) {
      if (done || seen.size() >= kFloorStates) break;
      if (!work) work = &Play(*state.root);
      const std::vector<Object*> props = PropObjects(*work);
      Object& a = *props[ai];
      Object& b = *props[bi];
      Ref<Prop> held = a.Get<Prop>();
      const std::string move = reach::PathBelow(a, *work) + "->" + reach::PathBelow(b, *work);
      GameState::CurrentState = StateList::Start;
      player->prop = held;
      held->OnContact(b);
      if (held->isCanMove) continue;  // nothing matched: the copy is unchanged
      double t = 0;
      // Ended: back in Start with the held prop free again (or gone: burnt, melted).
      const auto ended = [&] {
        if (!GameState::IsStateStart()) return false;
        return !held.get() || held->isCanMove || !reach::ShownBelow(held->object(), *work);
      };
      while (!ended() && t < kFloorMoveCap) {
        world.Frame(kFloorStep);
        t += kFloorStep;
      }
      player->prop = nullptr;
      std::vector<std::string> moves = state.moves;
      moves.push_back(move);
      std::string list;
      for (const std::string& m : moves) list += (list.empty() ? "" : ", ") + m;
      if (!ended()) {
        report.Add(file.file(), file.ObjectAt({}),
                   "the move " + move + " does not end within " + Num(static_cast<float>(kFloorMoveCap)) +
                       " s (moves: " + list + "); expected every interaction to put its prop back");
        done = true;
        break;
      }
      for (Object* o : PropObjects(*work)) {
        const int32_t w = o->Get<Prop>()->weight;
        if (w >= 0) continue;
        report.Add(file.file(), file.ObjectAt({}),
                   "the weight of '" + reach::PathBelow(*o, *work) + "' can fall to " + std::to_string(w) +
                       " (moves: " + list + "); give it a higher minWeight or a smaller amount");
        done = true;
        break;
      }
      if (done) break;
      Object& after = *work;
      work = nullptr;
      after.SetActive(false);
      if (seen.insert(reach::Key(after)).second) queue.push_back({&after, std::move(moves)});
    }
    if (work) work->SetActive(false);
  }
  GameState::CurrentState = stateBefore;
  for (Object* o : made) world.Destroy(*o);
  world.Frame(0.01);
}

}  // namespace tare::checker
