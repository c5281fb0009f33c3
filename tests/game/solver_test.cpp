// The solver on small levels whose answers are known, in the shipped scene
// (its managers and drag controller) with fixture levels beside the shipped ones.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "game/Game.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrateManager.h"
#include "game/play/Mechanic.h"
#include "game/play/PlayerOperation.h"
#include "game/solver/Analysis.h"
#include "game/solver/Explorer.h"
#include "game/solver/Sandbox.h"

namespace tare {
namespace {

namespace fs = std::filesystem;
using solver::Analysis;
using solver::Explorer;
using solver::Graph;
using solver::LevelAnalysis;
using solver::NamedMove;
using solver::Sandbox;

class SolverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tare-solver-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy(fs::path(TARE_SOURCE_DIR) / "content", dir_, fs::copy_options::recursive);
    for (const auto& f : fs::directory_iterator(fs::path(TARE_SOURCE_DIR) / "tests/fixtures/solver"))
      fs::copy(f.path(), fs::path(dir_) / "levels" / f.path().filename());
    registry_ = std::make_unique<ComponentRegistry>();
    RegisterEngineComponents(*registry_);
    RegisterGameComponents(*registry_);
    world_ = std::make_unique<World>();
    loader_ = std::make_unique<ContentLoader>(*world_, *registry_, dir_);
    ASSERT_TRUE(loader_->LoadScene("scene.json"));
    world_->Frame(0.01);  // start-up: the managers register, the first level is built
  }
  static void TearDownTestSuite() {
    loader_.reset();
    world_.reset();
    registry_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static const Object& Level(const std::string& name) {
    Object* root = loader_->LoadTemplate("levels/" + name + ".json");
    EXPECT_NE(root, nullptr) << name;
    return *root;
  }
  static Graph Search(const std::string& name, size_t maxStates = 20000) {
    Sandbox sandbox;
    Explorer explorer(sandbox);
    solver::SearchOptions options;
    options.maxStates = maxStates;
    return explorer.Explore(Level(name), options);
  }

  static inline std::string dir_;
  static inline std::unique_ptr<ComponentRegistry> registry_;
  static inline std::unique_ptr<World> world_;
  static inline std::unique_ptr<ContentLoader> loader_;
};

struct Known {
  const char* level;
  bool solvable;
  std::vector<NamedMove> shortest;
  uint64_t shortestCount;
  size_t states;
  size_t deadEnds;
  bool plainOnly;
  std::vector<std::string> needs;
};

TEST_F(SolverTest, KnowsTheAnswersOfSmallLevels) {
  const Known known[] = {
      // Book and Cup in either order; Jar overshoots with Book and stays short with Cup.
      {"sum", true, {{"Book", "scale"}, {"Cup", "scale"}}, 2, 5, 0, true, {}},
      // Nothing makes 120 of 100 and 50: every state is a dead end.
      {"unsolvable", false, {}, 0, 3, 3, false, {}},
      // The glass alone wins; each boil (300 -> 200 -> 100) is for good, on or off the scale.
      {"dead_end", true, {{"Water", "scale"}}, 1, 5, 4, true, {}},
      {"pour", true, {{"Water_Mid", "Water"}, {"Water", "scale"}}, 1, 8, 0, false, {"pour"}},
      // The stick catches fire from the wood while the wood still burns: a
      // state rebuilt by replay, since its fire cannot be copied.
      {"fire_window",
       true,
       {{"Stick", "Wood"}, {"Stick", "Wood"}, {"Stick", "scale"}, {"Wood", "scale"}},
       2,
       17,
       0,
       false,
       {"drill"}},
  };
  for (const Known& k : known) {
    SCOPED_TRACE(k.level);
    const Graph g = Search(k.level);
    ASSERT_TRUE(g.error.empty()) << g.error;
    const LevelAnalysis a = Analysis::Of(g);
    EXPECT_TRUE(a.complete);
    EXPECT_EQ(a.solvable, k.solvable);
    EXPECT_EQ(a.shortest, k.shortest);
    EXPECT_EQ(a.shortestCount, k.shortestCount);
    EXPECT_EQ(a.states, k.states);
    EXPECT_EQ(a.deadEnds, k.deadEnds);
    EXPECT_EQ(a.plainOnly, k.plainOnly);
    EXPECT_EQ(a.needs, k.needs);
  }
}

// One contact, two mechanics: the stick drills the unlit wood and catches fire
// from the burning one. Both the search and a replay tell them apart by the
// wood's state before the move, and a win needs both.
TEST_F(SolverTest, NamesTheMechanicsOfEachMoveByTheStateItStartsFrom) {
  const LevelAnalysis a = Analysis::Of(Search("fire_window"));
  EXPECT_EQ(a.mechanics, (std::vector<Mechanic>{Mechanic::Drill, Mechanic::CatchFire, Mechanic::Scale}));
  EXPECT_EQ(a.mechanicNeeds, (std::vector<Mechanic>{Mechanic::Drill, Mechanic::CatchFire}));
  EXPECT_EQ(a.needs, (std::vector<std::string>{"drill"}));
  Sandbox sandbox;
  Explorer explorer(sandbox);
  const solver::ReplayResult r = explorer.Replay(
      Level("fire_window"), {{"Stick", "Wood"}, {"Stick", "Wood"}, {"Stick", "scale"}, {"Wood", "scale"}});
  EXPECT_TRUE(r.won());
  EXPECT_EQ(r.mechanics,
            (std::vector<Mechanic>{Mechanic::Drill, Mechanic::CatchFire, Mechanic::Scale, Mechanic::Scale}));
  EXPECT_EQ(Analysis::Of(Search("pour")).mechanics, (std::vector<Mechanic>{Mechanic::Pour, Mechanic::Scale}));
}

// Identical coins moved one for all: of n coins only how many lie on the
// scale tells states apart. The answers stay those of the search that tells
// every coin apart; the states shrink (and 1,000 coins are 500 states, not 2^500).
TEST_F(SolverTest, MergesInterchangeablePropsWithoutChangingTheAnswers) {
  for (const char* name : {"coins", "ten_plain", "workshop_grams", "fire_window", "glasses"}) {
    SCOPED_TRACE(name);
    Sandbox sandbox;
    Explorer explorer(sandbox);
    solver::SearchOptions apart;
    apart.mergeInterchangeable = false;
    const LevelAnalysis merged = Analysis::Of(explorer.Explore(Level(name)));
    const LevelAnalysis each = Analysis::Of(explorer.Explore(Level(name), apart));
    ASSERT_TRUE(merged.complete && each.complete);
    EXPECT_EQ(merged.solvable, each.solvable);
    EXPECT_EQ(merged.shortest.size(), each.shortest.size());
    EXPECT_EQ(merged.mechanicNeeds, each.mechanicNeeds);
    EXPECT_EQ(merged.plainOnly, each.plainOnly);
    EXPECT_LE(merged.states, each.states);
    EXPECT_TRUE(explorer.Replay(Level(name), merged.shortest).won());
    if (std::string(name) == "coins") {
      EXPECT_LT(merged.states * 4, each.states);
    }
  }
  nlohmann::json coins = nlohmann::json::parse(R"({"objects": [{"name": "Level", "components": [
      {"type": "Map", "passLevelCondition": 500, "propsPos": [[10, 4.66, 15.7]], "propsRotate": [[0, 0, 0]]}],
      "children": []}]})");
  for (int i = 0; i < 1000; ++i)
    coins["objects"][0]["children"].push_back({{"prefab", "prefabs/coin.json"},
                                               {"name", "Coin"},
                                               {"override", {{"", {{"Prop", {{"weight", 1}}}}}}}});
  std::ofstream(dir_ + "/levels/thousand_coins.json") << coins.dump();
  const LevelAnalysis thousand = Analysis::Of(Search("thousand_coins"));
  EXPECT_TRUE(thousand.complete);
  EXPECT_EQ(thousand.shortest.size(), 500u);
  EXPECT_EQ(thousand.states, 500u);
}

// Each budget ends the search where it is reached, and the graph says which.
TEST_F(SolverTest, EachBudgetEndsTheSearchAndSaysWhich) {
  struct Budget {
    solver::SearchOptions options;
    const char* limit;
  };
  std::vector<Budget> budgets(3);
  budgets[0].options.maxStates = 50, budgets[0].limit = "states";
  budgets[1].options.maxBytes = 20000, budgets[1].limit = "memory";
  budgets[2].options.maxWork = 2000, budgets[2].limit = "work";
  for (const Budget& b : budgets) {
    SCOPED_TRACE(b.limit);
    Sandbox sandbox;
    Explorer explorer(sandbox);
    const Graph g = explorer.Explore(Level("workshop_grams"), b.options);
    EXPECT_FALSE(g.complete);
    EXPECT_EQ(g.limit, b.limit);
    EXPECT_LT(g.nodes.size(), 2240u);
  }
  EXPECT_TRUE(Search("workshop_grams").limit.empty());
}

TEST_F(SolverTest, NamesTheOverloadsOnTheWayToAWin) {
  const LevelAnalysis a = Analysis::Of(Search("sum"));
  ASSERT_EQ(a.temptations.size(), 1u);
  EXPECT_EQ(a.temptations[0].move, (NamedMove{"Jar", "scale"}));
  EXPECT_EQ(a.temptations[0].total, 170);  // Book is on the scale
}

TEST_F(SolverTest, StopsAtItsBudgetOfStates) {
  const Graph g = Search("sum", 3);
  EXPECT_FALSE(g.complete);
  EXPECT_EQ(g.nodes.size(), 3u);
}

TEST_F(SolverTest, ReplaysRecordedMovesAsPlayDoes) {
  Sandbox sandbox;
  Explorer explorer(sandbox);
  const Object& pour = Level("pour");
  EXPECT_TRUE(explorer.Replay(pour, {{"Water_Mid", "Water"}, {"Water", "scale"}}).won());
  // Lifted off again and put back: the same win, one detour longer.
  EXPECT_TRUE(explorer
                  .Replay(pour, {{"Water_Mid", "Water"},
                                 {"Water_Mid", "scale"},
                                 {"Water_Mid", "Water_Mid"},
                                 {"Water", "scale"}})
                  .won());
  const solver::ReplayResult wrong = explorer.Replay(pour, {{"Water", "scale"}, {"Water_Mid", "scale"}});
  EXPECT_FALSE(wrong.won());
  EXPECT_EQ(wrong.outcomes.back(), solver::Outcome::Overload);
  EXPECT_NE(explorer.Replay(pour, {{"Spoon", "scale"}}).error.find("'Spoon' names no shown prop"),
            std::string::npos);
}

// The names a search gives its moves ("CocoHalf#2", "Level/WoodHalf#2") are
// read back by the same naming rule: every shipped level's shortest
// solution, as the report prints it, replays to its win.
TEST_F(SolverTest, ReplaysItsOwnShortestSolutionsByTheirNames) {
  Sandbox sandbox;
  Explorer explorer(sandbox);
  int numbered = 0;
  for (const Ref<Map>& m : MapManager::Instance(*world_)->maps) {
    const LevelAnalysis a = Analysis::Of(explorer.Explore(m->object()));
    ASSERT_TRUE(a.solvable) << m->object().name;
    for (const NamedMove& move : a.shortest) numbered += move.first.find('#') != std::string::npos;
    const solver::ReplayResult r = explorer.Replay(m->object(), a.shortest);
    EXPECT_TRUE(r.won()) << r.error;
  }
  EXPECT_GT(numbered, 0) << "some shortest solution names a second sibling";
}

// A search runs beside the game in play: it must leave the game's own world
// as it was.
TEST_F(SolverTest, LeavesTheGameInPlayAsItWas) {
  PlayerOperation* player = GameManager::Instance(*world_)->player.get();
  const Ref<Map> current = MapManager::Instance(*world_)->currentMap;
  const Ref<AudioManager> audio = AudioManager::Instance(*world_);
  const Ref<VibrateManager> vibrate = VibrateManager::Instance(*world_);
  GameState::Of(*world_).CurrentState = StateList::Ending;
  const double time = world_->clock().time;
  const uint64_t frames = world_->frameCount();
  const size_t routines = world_->scheduler().size();
  const int32_t moves = player->moves();
  Search("fire_window");
  EXPECT_EQ(GameState::Of(*world_).CurrentState, StateList::Ending);
  EXPECT_FALSE(player->prop);
  EXPECT_EQ(MapManager::Instance(*world_)->currentMap.get(), current.get());
  EXPECT_EQ(AudioManager::Instance(*world_).get(), audio.get());
  EXPECT_EQ(VibrateManager::Instance(*world_).get(), vibrate.get());
  EXPECT_EQ(world_->clock().time, time);
  EXPECT_EQ(world_->frameCount(), frames);
  EXPECT_EQ(world_->scheduler().size(), routines);
  EXPECT_EQ(player->moves(), moves);  // the stars count the player's moves only
}

// Every search has a world of its own with its own game context: two at once,
// each on a thread of its own, find exactly what one alone finds, state for
// state and move for move, over the shipped levels and the fixtures.
TEST_F(SolverTest, TwoSearchesRunAtOnceOnTwoThreads) {
  std::vector<const Object*> levels;
  for (const Ref<Map>& m : MapManager::Instance(*world_)->maps)
    if (m) levels.push_back(&m->object());
  for (const char* name : {"fire_window", "glasses", "pour", "dead_end"}) levels.push_back(&Level(name));
  const auto searchAll = [&](std::vector<std::string>* out) {
    Sandbox sandbox;
    Explorer explorer(sandbox);
    for (const Object* level : levels) {
      const Graph g = explorer.Explore(*level);
      std::string seen = g.complete ? "complete" : "partial";
      for (const solver::Node& n : g.nodes) seen += "|" + n.key;
      for (const solver::Edge& e : g.edges)
        seen += "|" + e.held + ">" + e.partner + "=" + std::to_string(static_cast<int>(e.outcome));
      out->push_back(std::move(seen));
    }
  };
  std::vector<std::string> alone, first, second;
  searchAll(&alone);
  std::thread a(searchAll, &first), b(searchAll, &second);
  a.join();
  b.join();
  ASSERT_EQ(alone.size(), levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(first[i], alone[i]) << levels[i]->name << " " << i;
    EXPECT_EQ(second[i], alone[i]) << levels[i]->name << " " << i;
  }
}

}  // namespace
}  // namespace tare
