// The rulebook holds for the game and its solver alike. For the states the
// solver reaches (in the shipped levels, in levels at the ends of the 32-bit
// range and in levels generated at random from the shipped ones), the same
// moves played through the real input path (the driver's drags: press, move,
// release, and the physics' contacts) leave the real game in the state the
// solver names (its key: each prop's place, name, flags and declared search
// state), with the scale showing the total the solver counted and deciding
// as it judged: going on, won or burst.
//
// The checked moves: the first way to every state, every move that ends the
// level, and every move into a state first reached another way (a merge),
// followed by a move out of it, so that what the key leaves out would show.
// `make test` checks a few of each per level; TARE_PROPERTY_FULL=1 checks
// them all, over more generated levels (`make property`).
//
// The solver takes a drag to reach what it aims at and nothing else. Where
// the real plate's geometry lets a drag do otherwise (a prop hidden behind
// another on the plate, the other prop of a plate of two laid out anew into
// the lifted one, a partner out of reach at the height the prop was lifted
// at, props carried along onto the scale by the dropped one), the move is
// not what the solver played: such paths are counted and listed, not held to
// the solver (docs/solver.md).

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/Game.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/effects/BadgeFront.h"
#include "game/effects/CutCover.h"
#include "game/effects/OutcomeJuice.h"
#include "game/effects/PartnerHighlight.h"
#include "game/effects/PromptFade.h"
#include "game/effects/PropFeel.h"
#include "game/effects/ShowFade.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Rules.h"
#include "game/solver/Explorer.h"
#include "game/solver/LevelView.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/UIManager.h"

namespace tare {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using solver::Edge;
using solver::Graph;
using solver::Outcome;

bool Full() {
  const char* v = std::getenv("TARE_PROPERTY_FULL");
  return v && *v && std::string(v) != "0";
}

// At most `cap` of `items`, spread evenly over them (all with the full check).
template <class T>
std::vector<T> Spread(const std::vector<T>& items, size_t cap) {
  if (Full() || items.size() <= cap) return items;
  std::vector<T> out;
  for (size_t k = 0; k < cap; ++k) out.push_back(items[k * items.size() / cap]);
  return out;
}

// ---------------------------------------------------------------- the real game

// What the held prop touched during a move, in order.
class ContactProbe : public Component {
  TARE_COMPONENT(ContactProbe)
  std::vector<ObjRef> touched;
  void OnContact(Object& other) override { touched.emplace_back(other); }
};

// The real game in this process under its driver, its presentation switched
// off (the answers are the same with it; without it nothing but the game's
// own tweens moves the level's objects).
class RealGame {
 public:
  explicit RealGame(const std::string& contentDir, const std::string& dataDir) {
    LaunchOptions o;
    o.headless = o.driver = o.mute = o.noGl = true;
    o.contentDir = contentDir;
    o.dataDir = dataDir;
    GameHooks hooks = MakeGameHooks();
    hooks.afterLoad = [](World& w, const LaunchOptions&) {
      for (PropFeel* c : w.FindAll<PropFeel>()) c->SetEnabled(false);
      for (PartnerHighlight* c : w.FindAll<PartnerHighlight>()) c->SetEnabled(false);
      for (OutcomeJuice* c : w.FindAll<OutcomeJuice>()) c->SetEnabled(false);
      for (BadgeFront* c : w.FindAll<BadgeFront>()) c->SetEnabled(false);
      for (PromptFade* c : w.FindAll<PromptFade>()) c->SetEnabled(false);
      for (ShowFade* c : w.FindAll<ShowFade>()) c->SetEnabled(false);
      for (CutCover* c : w.FindAll<CutCover>()) c->SetEnabled(false);
    };
    app_ = std::make_unique<App>(o, hooks);
    booted_ = app_->Boot();
    driver_ = std::make_unique<Driver>(*app_);
    if (!booted_) return;
    // Thousands of set-ups: kept in memory, not written to the data folder each time.
    world().SetSettings(std::make_unique<MemorySettings>());
    world().SetServices(std::make_unique<Services>());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 1.1"}) Send(line);
  }
  bool booted() const { return booted_; }
  World& world() { return app_->world(); }

  json Send(const std::string& line) {
    const json answer = json::parse(driver_->Handle(line));
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_->Frame(Driver::kStep);
  }

  // `level` (a template of this world) set up afresh, play released.
  void SetUp(const Object& level) {
    MapManager& maps = *MapManager::Instance(world());
    int index = -1;
    for (size_t i = 0; i < maps.maps.size(); ++i)
      if (maps.maps[i] && &maps.maps[i]->object() == &level) index = static_cast<int>(i);
    if (index < 0) {
      index = static_cast<int>(maps.maps.size());
      maps.maps.push_back(level.Get<Map>());
    }
    world().settings().SetInt("Map", index);
    UIManager& ui = *UIManager::Instance(world());
    ui.ChangeUIPanel(ui.mainPanel->object());
    GameManager::Instance(world())->Init(false);
    ui.mainPanel->ClickStart();  // the overlay's tap, without a touch that could reach a prop
    Step();
  }

  Object& level() { return MapManager::Instance(world())->currentMap->object(); }
  GameState& state() { return GameState::Of(world()); }
  ElectronicScale& scale() { return *GameManager::Instance(world())->electronicScale; }

  // The move as the player makes it: the finger down on the held prop, then
  // carried (a frame a step) until the prop's centre stands over the
  // partner's or the scale's, and lifted; a lift off the scale is a tap. Then
  // as long as play needs before the next move: the interaction over (play
  // released, the held prop free or gone) and the animations it left on the
  // level's objects run out, as the solver waits for them.
  // Empty when the move played as the solver means it; else what the plate's
  // geometry made of it.
  std::string Play(const Edge& e) {
    Object* held = world().Find(e.held);
    Object* to = e.partner == "scale" ? &scale().object() : world().Find(e.partner);
    if (!held || !to) return "the driver finds no " + (held ? e.partner : e.held);
    const bool lift = to == held;
    ContactProbe* probe = held->Get<ContactProbe>();
    if (!probe) probe = &held->Add<ContactProbe>();
    probe->touched.clear();
    const size_t listed = scale().props.size();
    const bool liftedOff = held->Get<Prop>()->isOnScale;
    Vec2 finger;
    if (!PickPoint(*held, &finger)) return "no point of the screen picks " + e.held;
    const ObjRef ref(held);
    Pointer(InputEvent::Type::PointerDown, finger);
    const Prop* picked = Held();
    std::string miss;
    if (!probe->touched.empty() && probe->touched.front())
      miss = "taken off the plate, it is met by " + probe->touched.front()->name;
    else if (!picked || &picked->object() != held)
      miss = "the press takes up " + (picked ? picked->object().name : std::string("nothing"));
    for (int k = 0; k < 5 && miss.empty() && !lift && Held() == picked; ++k) {
      const Vec3 c = Centre(*held), t = Centre(*to);
      finger += ScreenOf(t) - ScreenOf(Vec3(c.x, t.y, c.z));
      Pointer(InputEvent::Type::PointerMove, finger);
    }
    Pointer(InputEvent::Type::PointerUp, finger);  // the finger always lifts: the next press is a new one
    if (!miss.empty()) return miss;
    const Object* first = probe->touched.empty() ? nullptr : probe->touched.front().get();
    if (!lift && !first) return "it does not reach " + e.partner + " at the height it was taken up at";
    if (!lift && first != to) return "on its way it touches " + first->name + " first";
    if (e.partner == "scale" && scale().props.size() > listed + 1)
      return "it carries other props onto the scale";
    if (state().IsStateEnding()) return "";  // the recount ended the level: nothing more to wait for
    const auto free = [&] {
      Object* o = ref.get();
      return !o || !o->activeInHierarchy() || o->Get<Prop>()->isCanMove;
    };
    for (int i = 0; i < 3000 && !state().IsStateEnding() && !(state().IsStateStart() && free()); ++i) Step();
    for (int i = 0; i < 500 && state().IsStateStart() && LevelAnimating(); ++i) Step();
    // What the scale lists now, but for the drag's own drop or lift.
    const size_t expected = e.partner == "scale" ? listed + 1 : liftedOff ? listed - 1 : listed;
    if (scale().props.size() != expected) return "its interaction brings props into the scale's trigger";
    return "";
  }

  // The display once every count-up has run out (overlapping ones all run to
  // their ends, the last recount's last).
  std::string Display() {
    for (int i = 0; i < 100 && world().tweens().IsTweening(scale().object()); ++i) Step();
    return scale().weightText->text;
  }
  bool ViewShown(size_t index) {
    const OverPanel& over = *UIManager::Instance(world())->overPanel;
    return index < over.overPanels.size() && over.overPanels[index]->activeInHierarchy();
  }
  // The prop in the player's hand.
  const Prop* Held() { return GameManager::Instance(world())->player->prop.get(); }
  // A pointer event of the one finger, and the frame that takes it.
  void Pointer(InputEvent::Type type, Vec2 at) {
    InputEvent event;
    event.type = type;
    event.position = at;
    world().input().Queue(event);
    Step();
  }
  Vec2 ScreenOf(Vec3 p) {
    const Vec3 s = MainCamera(world())->WorldToScreenPoint(p);
    return Vec2(s.x, s.y);
  }
  // A point of the screen where the finger takes this prop up: the ray's
  // first hit there is its own pick box (another prop may stand before its
  // centre, on the plate).
  bool PickPoint(Object& o, Vec2* out) {
    const BoxCollider* box = o.Get<BoxCollider>();
    if (!box) return false;
    const OrientedBox pick = WorldPickBox(*box);
    for (float a : {0.f, 0.6f, -0.6f})
      for (float b : {0.f, 0.6f, -0.6f})
        for (float c : {0.f, 0.6f, -0.6f}) {
          const Vec3 at = pick.center + a * pick.halfExtents.x * pick.axes[0] +
                          b * pick.halfExtents.y * pick.axes[1] + c * pick.halfExtents.z * pick.axes[2];
          const Vec2 p = ScreenOf(at);
          const auto hit = world().physics().Raycast(MainCamera(world())->ScreenPointToRay(p),
                                                     rules::kPickDistance, rules::kPickMask);
          if (hit && hit->collider && &hit->collider->object() == &o) {
            *out = p;
            return true;
          }
        }
    return false;
  }
  static Vec3 Centre(Object& o) {
    const BoxCollider* box = o.Get<BoxCollider>();
    return box ? box->worldCenter() : o.transform().position();
  }

  // The paths of the objects outside the level, which the driver names too.
  std::vector<std::string> Reserved() {
    std::vector<std::string> out;
    std::function<void(Object&)> walk = [&](Object& o) {
      out.push_back(o.Path());
      for (Object* c : o.children()) walk(*c);
    };
    for (Object* r : world().roots())
      if (r->name != "Level") walk(*r);
    return out;
  }

 private:
  bool LevelAnimating() {
    bool any = false;
    std::function<void(Object&)> walk = [&](Object& o) {
      any = any || world().tweens().IsTweening(o);
      for (Object* c : o.children()) walk(*c);
    };
    walk(level());
    return any;
  }

  std::unique_ptr<App> app_;
  std::unique_ptr<Driver> driver_;
  bool booted_ = false;
};

// ---------------------------------------------------------------- generated levels

// A shipped level with its numbers drawn at random: weights and their
// bounds, the interactions' amounts and the target, sometimes up to the ends
// of the 32-bit range. The props and their places stay, so every drag still
// reaches what it aims at.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Object& Make(World& world, const Object& shipped) {
    Object& level = world.InstantiateTemplate(shipped);
    const bool huge = Chance(0.3);
    Randomize(level, huge);
    Map& map = *level.Get<Map>();
    map.solution = json::array();
    map.passLevelCondition = Target(level, huge);
    return level;
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int32_t Between(int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(rng_));
  }
  int32_t Amount(bool huge) {
    if (huge && Chance(0.5)) return Between(int64_t{1} << 29, std::numeric_limits<int32_t>::max());
    return 5 * Between(0, 60);
  }

  // The props' numbers, by their names: weights, bounds and amounts.
  class Numbers : public Fields {
   public:
    Numbers(Generator& g, bool huge) : g_(g), huge_(huge) {}
    void Visit(const char* name, const FieldInfo& f) override {
      if (f.kind != FieldKind::Int) return;
      const std::string n = name;
      if (n.rfind("weightReduce", 0) == 0 || n.rfind("weightAdd", 0) == 0 || n == "changeWeight")
        *static_cast<int32_t*>(f.ptr) = g_.Amount(huge_);
    }

   private:
    Generator& g_;
    bool huge_;
  };

  void Randomize(Object& o, bool huge) {
    for (const auto& c : o.components()) {
      Prop* p = dynamic_cast<Prop*>(c.get());
      if (!p) continue;
      Numbers numbers(*this, huge);
      p->Declare(numbers);
      p->weight = Amount(huge);
      p->minWeight = Chance(0.5) ? 0 : std::min(p->weight, Amount(false));
      p->maxWeight = Chance(0.2) ? p->weight : rules::Saturate(int64_t{p->weight} + Amount(huge));
    }
    for (Object* child : o.children()) Randomize(*child, huge);
  }

  // A sum of some of the props as they stand, or a number near one.
  int32_t Target(Object& level, bool huge) {
    rules::ScaleSum sum;
    std::function<void(Object&)> walk = [&](Object& o) {
      if (const Prop* p = o.Get<Prop>(); p && o.layer == rules::kPickLayer && Chance(0.6)) sum.Add(p->weight);
      for (Object* c : o.children()) walk(*c);
    };
    walk(level);
    if (Chance(0.2)) return std::numeric_limits<int32_t>::max();
    return Chance(0.6) ? sum.total() : rules::Saturate(int64_t{sum.total()} + Amount(huge) - Amount(huge));
  }

  std::mt19937 rng_;
};

// ---------------------------------------------------------------- the property

class RulesProperty : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tare-rules-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy(fs::path(TARE_SOURCE_DIR) / "content", dir_ + "/content", fs::copy_options::recursive);
    for (const char* f : {"overflow_fail.json", "overflow_win.json"})
      fs::copy_file(fs::path(TARE_SOURCE_DIR) / "tests/fixtures/solver" / f, dir_ + "/content/levels/" + f);
    game_ = new RealGame(dir_ + "/content", dir_ + "/data");
    ASSERT_TRUE(game_->booted());
    for (const Ref<Map>& m : MapManager::Instance(game_->world())->maps) shipped_.push_back(&m->object());
  }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Checks the level's graph against the real game; returns the moves checked.
  static size_t Check(const Object& level, const std::string& what, size_t maxStates = 20000) {
    solver::Sandbox sandbox;
    solver::Explorer explorer(sandbox);
    solver::SearchOptions options;
    options.maxStates = maxStates;
    options.reserved = game_->Reserved();
    const Graph g = explorer.Explore(level, options);
    EXPECT_TRUE(g.error.empty()) << what << ": " << g.error;
    size_t checked = 0;
    const auto check = [&](const std::vector<int>& path) {
      CheckPath(level, g, path, what);
      ++checked;
    };
    std::vector<int> firstWays, endings, merges;
    for (size_t n = 1; n < g.nodes.size(); ++n) firstWays.push_back(g.nodes[n].via);
    for (size_t e = 0; e < g.edges.size(); ++e) {
      const Edge& edge = g.edges[e];
      if (edge.outcome == Outcome::Win || edge.outcome == Outcome::Overload) endings.push_back(int(e));
      if (edge.outcome == Outcome::Quiet && edge.to >= 0 && g.nodes[size_t(edge.to)].via != int(e))
        merges.push_back(int(e));
    }
    for (int e : Spread(firstWays, 4)) check(g.PathTo(g.edges[size_t(e)].to));
    for (int e : Spread(endings, 3)) {
      std::vector<int> path = g.PathTo(g.edges[size_t(e)].from);
      path.push_back(e);
      check(path);
    }
    for (int e : Spread(merges, 3)) {
      std::vector<int> path = g.PathTo(g.edges[size_t(e)].from);
      path.push_back(e);
      check(path);
      const std::vector<int>& out = g.nodes[size_t(g.edges[size_t(e)].to)].out;
      if (out.empty()) continue;
      path.push_back(out[size_t(e) % out.size()]);
      if (g.edges[size_t(path.back())].outcome != Outcome::Stuck) check(path);
    }
    return checked;
  }

  // Plays the path's moves in the real game and holds it to the last one.
  static void CheckPath(const Object& level, const Graph& g, const std::vector<int>& path,
                        const std::string& what) {
    if (!Full() && path.size() > kShortPath) return;
    RealGame& game = *game_;
    game.SetUp(level);
    std::string moves;
    for (size_t i = path.size() > 8 ? path.size() - 8 : 0; i < path.size(); ++i)
      moves += " [" + g.edges[size_t(path[i])].held + " " + g.edges[size_t(path[i])].partner + "]";
    if (path.size() > 8) moves = " ... (" + std::to_string(path.size()) + " moves)" + moves;
    SCOPED_TRACE(what + ":" + moves);
    for (int e : path) {
      ASSERT_TRUE(game.state().IsStateStart())
          << "the level ended before the last move: " << StateName(game.state().CurrentState) << " "
          << game.Send("state")["panel"].dump();
      const std::string miss = game.Play(g.edges[size_t(e)]);
      if (miss.empty()) continue;
      misses_.push_back(what + ":" + moves + ": " + miss);
      return;
    }
    ++asAimed_;
    const Edge& last = g.edges[size_t(path.back())];
    if (last.outcome == Outcome::Quiet) {
      EXPECT_TRUE(game.state().IsStateStart()) << "the solver's level goes on";
      EXPECT_EQ(solver::LevelView(game.level()).Key(), g.nodes[size_t(last.to)].key);
      if (last.kind == solver::kScaleKind) {
        EXPECT_EQ(game.Display(), std::to_string(last.total));
      }
      return;
    }
    ASSERT_TRUE(last.outcome == Outcome::Win || last.outcome == Outcome::Overload);
    EXPECT_TRUE(game.state().IsStateEnding()) << "the solver's level ends";
    EXPECT_EQ(game.Display(), std::to_string(last.total));
    game.Send("wait 2.1");  // past both outcomes' views
    EXPECT_EQ(game.ViewShown(1), last.outcome == Outcome::Win);
    EXPECT_EQ(game.ViewShown(0), last.outcome == Outcome::Overload);
  }

  // What the tests' paths came to: played as aimed (and held to the solver), or not.
  static void Report() {
    std::printf("%zu paths played as the solver means them; %zu not, through the plate's geometry:\n",
                asAimed_, misses_.size());
    for (size_t i = 0; i < misses_.size() && i < 12; ++i) std::printf("  %s\n", misses_[i].c_str());
    EXPECT_GT(asAimed_, 0u);
    asAimed_ = 0;
    misses_.clear();
  }

  // The short form plays no longer paths (a level drawn at random may chain
  // hundreds of small pours).
  static constexpr size_t kShortPath = 24;
  static std::string dir_;
  static RealGame* game_;
  static size_t asAimed_;
  static std::vector<std::string> misses_;
  static std::vector<const Object*> shipped_;  // the play list's templates
};

std::string RulesProperty::dir_;
RealGame* RulesProperty::game_ = nullptr;
std::vector<const Object*> RulesProperty::shipped_;
size_t RulesProperty::asAimed_ = 0;
std::vector<std::string> RulesProperty::misses_;

// Every shipped level of the play list, and the two at the ends of the range.
TEST_F(RulesProperty, TheShippedLevelsPlayAsTheSolverSaysToo) {
  size_t checked = 0;
  for (size_t i = 0; i < shipped_.size(); ++i)
    checked += Check(*shipped_[i], "template " + std::to_string(i));
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  ContentLoader loader(game_->world(), registry, dir_ + "/content");
  for (const char* f : {"levels/overflow_fail.json", "levels/overflow_win.json"}) {
    Object* level = loader.LoadTemplate(f);
    ASSERT_NE(level, nullptr) << f;
    checked += Check(*level, f);
  }
  EXPECT_GT(checked, shipped_.size());
  Report();
}

// Levels drawn at random from the shipped ones, a fixed seed for each.
TEST_F(RulesProperty, GeneratedLevelsPlayAsTheSolverSays) {
  const int levels = Full() ? 400 : 24;
  size_t checked = 0;
  for (int k = 0; k < levels; ++k) {
    Generator generate(static_cast<uint32_t>(1000 + k));
    const Object& from = *shipped_[static_cast<size_t>(k * 7) % shipped_.size()];
    Object& level = generate.Make(game_->world(), from);
    checked += Check(level, "generated " + std::to_string(k), 3000);
  }
  EXPECT_GT(checked, static_cast<size_t>(levels));
  Report();
}

}  // namespace
}  // namespace tare
