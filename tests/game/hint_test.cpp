// The hint in the shipped scene, on fixture levels put in play: asked after a
// wrong move it leads to a win; at a dead end it says so and offers the
// replay; every hint asked goes to the game's own analytics log.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Services.h"
#include "engine/storage/Storage.h"
#include "game/Game.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/solver/Analysis.h"
#include "game/solver/Explorer.h"
#include "game/solver/Hint.h"
#include "game/solver/HintBook.h"
#include "game/solver/LevelView.h"
#include "game/ui/HintView.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/UIManager.h"

namespace tare {
namespace {

namespace fs = std::filesystem;
using solver::Hint;
using solver::Move;
using solver::Outcome;

class HintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tare-hint-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy(fs::path(TARE_SOURCE_DIR) / "content", dir_, fs::copy_options::recursive);
    for (const auto& f : fs::directory_iterator(fs::path(TARE_SOURCE_DIR) / "tests/fixtures/solver"))
      fs::copy(f.path(), fs::path(dir_) / "levels" / f.path().filename());
    RegisterEngineComponents(registry_);
    RegisterGameComponents(registry_);
    world_ = std::make_unique<World>();
    loader_ = std::make_unique<ContentLoader>(*world_, registry_, dir_);
    ASSERT_TRUE(loader_->LoadScene("scene.json"));
    world_->Frame(0.01);  // start-up
  }
  void TearDown() override {
    loader_.reset();
    world_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The fixture in play as the first template of the list, the player free to move.
  Map& Play(const std::string& name) {
    Object* root = loader_->LoadTemplate("levels/" + name + ".json");
    EXPECT_NE(root, nullptr);
    MapManager::Instance(*world_)->maps[0] = root->Get<Map>();
    world_->settings().SetInt(DataManager::playerPrefabs_Map, 0);
    GameManager::Instance(*world_)->Init(false);
    UIManager::Instance(*world_)->ChangeUIPanel(UIManager::Instance(*world_)->mainPanel->object());
    Step(2);
    GameState::Of(*world_).GameStart();
    return *MapManager::Instance(*world_)->currentMap;
  }

  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Frame(0.01);
  }

  // A move as play makes it: the press takes the prop (off the scale first),
  // the drag carries it into the scale's trigger or the partner's, and the
  // physics delivers the contact; a lift off the scale is let go at once.
  void Make(const Move& m) {
    Map& level = *MapManager::Instance(*world_)->currentMap;
    const solver::LevelView view(level.object());
    Object& held = *view.props()[static_cast<size_t>(m.held)];
    Prop& p = *held.Get<Prop>();
    if (p.isOnScale) p.TakeAway();
    if (m.type == Move::Type::OffScale) {
      p.PutDown();
    } else {
      GameManager::Instance(*world_)->player->prop = &p;
      Object& into = m.type == Move::Type::OntoScale
                         ? GameManager::Instance(*world_)->electronicScale->object()
                         : *view.props()[static_cast<size_t>(m.partner)];
      held.transform().SetPosition(into.transform().position() + Vec3(0.f, 0.3f, 0.f));
      Step(1);
      GameManager::Instance(*world_)->player->prop = nullptr;
    }
    for (int i = 0; i < 500 && !(GameState::Of(*world_).IsStateStart() && p.isCanMove); ++i) Step(1);
    if (GameState::Of(*world_).IsStateStart() && !p.isOnScale) p.PutDown();  // the release
    Step(100);  // the badges' and the scale's counts run out
  }

  Move Named(const std::string& held, const std::string& partner) {
    const solver::LevelView view(MapManager::Instance(*world_)->currentMap->object());
    int a = -1, b = -1;
    for (size_t i = 0; i < view.props().size(); ++i) {
      if (view.props()[i]->name == held) a = static_cast<int>(i);
      if (view.props()[i]->name == partner) b = static_cast<int>(i);
    }
    return {b < 0 ? Move::Type::OntoScale : Move::Type::OntoPartner, a, b};
  }

  // The hints go to the game's own log, never through the publishing SDK.
  std::vector<LoggedEvent> HintEvents() const {
    for (const AnalyticsEvent& e : dynamic_cast<RecordingSdk&>(world_->services().sdk()).events)
      EXPECT_NE(e.event, "hint used");
    std::vector<LoggedEvent> out;
    for (const LoggedEvent& e : world_->services().log().events())
      if (e.event == "hint used") out.push_back(e);
    return out;
  }

  std::string dir_;
  ComponentRegistry registry_;
  std::unique_ptr<World> world_;
  std::unique_ptr<ContentLoader> loader_;
};

// The small glass poured into the big one first is off every shortest
// path; from there each hint is one move nearer a win, and the last wins.
TEST_F(HintTest, FollowedFromAWrongMoveItWins) {
  Map& level = Play("glasses");
  Make(Named("Water_Small", "Water"));
  Hint hint = solver::FindHint(level.object());
  ASSERT_EQ(hint.kind, Hint::Kind::Move);
  int left = hint.movesToWin;
  for (int moves = 0; moves < 8 && GameState::Of(*world_).IsStateStart(); ++moves) {
    hint = solver::FindHint(level.object());
    ASSERT_EQ(hint.kind, Hint::Kind::Move) << "after " << moves << " hinted moves";
    EXPECT_EQ(hint.movesToWin, left - moves);
    Make(hint.move);
  }
  EXPECT_TRUE(GameState::Of(*world_).IsStateEnding());
  EXPECT_EQ(GameManager::Instance(*world_)->electronicScale->numNow(), level.passLevelCondition);
}

TEST_F(HintTest, AtADeadEndItSaysSoAndOffersTheReplay) {
  Play("dead_end");
  HintView& view = *UIManager::Instance(*world_)->mainPanel->hintView;
  view.Ask();
  EXPECT_EQ(view.last().kind, Hint::Kind::Move);  // the glass alone wins
  EXPECT_FALSE(view.card->activeSelf());
  Make(Named("Water", "AlcoholBurner"));  // boiled for good: 300 is out of reach
  view.Ask();
  EXPECT_EQ(view.last().kind, Hint::Kind::DeadEnd);
  EXPECT_TRUE(view.card->activeSelf());
  EXPECT_TRUE(view.btn_Replay->object().activeSelf());
  EXPECT_FALSE(view.showingMove());
}

TEST_F(HintTest, ShowsTheMoveAndCountsEveryHintOfTheLevel) {
  Play("pour");
  MainPanel& panel = *UIManager::Instance(*world_)->mainPanel;
  HintView& view = *panel.hintView;
  panel.Hint();
  ASSERT_EQ(view.last().kind, Hint::Kind::Move);
  EXPECT_EQ(view.from()->name, "Water_Mid");
  EXPECT_EQ(view.to()->name, "Water");
  EXPECT_TRUE(view.ghost->showing());
  EXPECT_EQ(view.ghost->from().get(), view.from().get());
  EXPECT_EQ(view.ghost->to().get(), view.to().get());
  Step(30);
  EXPECT_TRUE(view.ghost->showing());
  world_->input().Queue(InputEvent{InputEvent::Type::PointerDown, {10.f, 10.f}, ""});
  Step(1);
  EXPECT_FALSE(view.ghost->showing());  // the player acts: the hand goes
  panel.Hint();
  const std::vector<LoggedEvent> events = HintEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].params.at("Current Level"), "1");
  EXPECT_EQ(events[0].params.at("Hints Used"), "1");
  EXPECT_EQ(events[1].params.at("Hints Used"), "2");
  // Not while an interaction runs: nothing is asked, nothing is counted.
  GameState::Of(*world_).GamePause();
  panel.Hint();
  EXPECT_EQ(HintEvents().size(), 2u);
}

// A failed level's card offers the hint: the replay, then the hint's move on
// the level as it starts, which is its recorded solution's first.
TEST_F(HintTest, TheFailViewsHintReplaysAndShowsTheRecordedFirstMove) {
  Map& level = Play("fire_window");
  Make(Named("Stick", ""));
  Make(Named("Wood", ""));  // 40 + 62 is over 80: the scale bursts
  ASSERT_TRUE(GameState::Of(*world_).IsStateEnding());
  Step(300);
  OverPanel& over = *UIManager::Instance(*world_)->overPanel;
  ASSERT_TRUE(over.btn_FailHint);
  over.FailHint();
  Step(40);
  const HintView& view = *UIManager::Instance(*world_)->mainPanel->hintView;
  ASSERT_TRUE(view.showingMove());
  EXPECT_NE(MapManager::Instance(*world_)->currentMap.get(), &level);  // played again
  EXPECT_EQ(view.from()->name, "Stick");
  EXPECT_EQ(view.to()->name, "Wood");
  EXPECT_EQ(view.shownMove(), (std::pair<std::string, std::string>{"Stick", "Wood"}));
  EXPECT_TRUE(GameState::Of(*world_).IsStateStart());
}

// Over every shipped level and levels built to be hard on a search (the
// two largest shipped levels, the juice boiled and the fire workshop, each
// with two 1 g props beside it; plain levels of ten and twelve props), from
// states of each level's whole graph: the book's answer and the search from
// the level as it stands both lead to a win in exactly as many moves as the
// solver proves, and say "no win" only where it proves there is none; the
// move is an interaction wherever a shortest win starts with one, and at the
// start it is the recorded solution's first.
TEST_F(HintTest, NeverSaysNoWinWhereTheSolverProvesOne) {
  std::vector<const Object*> levels;
  for (const Ref<Map>& m : MapManager::Instance(*world_)->maps)
    if (m) levels.push_back(&m->object());
  for (const char* name : {"workshop_grams", "juice_grams", "ten_plain", "twelve_plain"})
    levels.push_back(loader_->LoadTemplate("levels/" + std::string(name) + ".json"));
  World held;  // the sampled states, kept as templates
  size_t checked = 0;
  for (const Object* level : levels) {
    ASSERT_NE(level, nullptr);
    SCOPED_TRACE(level->name);
    solver::Sandbox sandbox;
    solver::Explorer explorer(sandbox);
    solver::SearchOptions options;
    options.maxStates = solver::kHintStates;
    options.names = false;
    struct Sampled {
      int node;
      Object* copy;
      bool burning;  // a fire burns on: a copy cannot carry its time
    };
    std::vector<Sampled> all;
    options.onState = [&](int node, const Object& copy) {
      all.push_back({node, &held.InstantiateTemplate(copy), sandbox.Waiting()});
    };
    const solver::Graph graph = explorer.Explore(*level, options);
    ASSERT_TRUE(graph.complete);
    const std::vector<int> dist = solver::Analysis::DistanceToWin(graph);
    solver::HintBook book(*level);
    while (!book.Advance(1000)) {
    }
    const size_t step = std::max<size_t>(1, all.size() / 24);
    for (size_t i = 0; i < all.size(); i += step) {
      const Sampled& s = all[i];
      SCOPED_TRACE("state " + std::to_string(s.node) + ": " + graph.nodes[static_cast<size_t>(s.node)].key);
      const int left = dist[static_cast<size_t>(s.node)];
      const int best = solver::FirstMoveOfAShortestWin(graph, s.node, dist);
      const Hint fromBook = book.Answer(*s.copy);
      const std::vector<Hint> answers =
          s.burning ? std::vector<Hint>{fromBook} : std::vector<Hint>{fromBook, solver::FindHint(*s.copy)};
      for (const Hint& h : answers) {
        if (left == solver::Analysis::kNoWin) {
          EXPECT_EQ(h.kind, Hint::Kind::DeadEnd);
          continue;
        }
        ASSERT_EQ(h.kind, Hint::Kind::Move);
        const nlohmann::json& solution = level->Get<Map>()->solution;
        if (s.node == 0 && &h == &answers.front() && !solution.empty()) {
          const solver::LevelView view(*s.copy);
          Move recorded;
          std::string why;
          const nlohmann::json& first = solution.front();
          ASSERT_TRUE(view.Resolve({first[0], first[1]}, &recorded, &why)) << why;
          EXPECT_EQ(h.move, recorded);
          continue;
        }
        EXPECT_EQ(h.movesToWin, left);
        EXPECT_EQ(h.move, graph.edges[static_cast<size_t>(best)].move);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, levels.size() * 5);
}

// The book's graph moves one of identical coins for all; a player who laid
// other coins on the scale than it did is answered from the book all the
// same, the move naming the coins in play: hint after hint wins in exactly
// the moves the search that tells every coin apart proves.
TEST_F(HintTest, FromTheBookItNamesWhichOfIdenticalPropsToMove) {
  const Object* level = loader_->LoadTemplate("levels/coins.json");
  ASSERT_NE(level, nullptr);
  solver::HintBook book(*level);
  while (!book.Advance(1000)) {
  }
  solver::Sandbox sandbox;
  solver::Explorer explorer(sandbox);
  solver::SearchOptions apart;
  apart.mergeInterchangeable = false;
  apart.names = false;
  World held;
  std::vector<std::pair<int, Object*>> states;
  apart.onState = [&](int node, const Object& copy) {
    if (node % 7 == 0) states.push_back({node, &held.InstantiateTemplate(copy)});
  };
  const solver::Graph graph = explorer.Explore(*level, apart);
  ASSERT_TRUE(graph.complete);
  ASSERT_GT(graph.nodes.size(), 2 * book.states());  // the book is the smaller graph
  const std::vector<int> dist = solver::Analysis::DistanceToWin(graph);
  size_t won = 0;
  for (const auto& [node, state] : states) {
    SCOPED_TRACE("state " + graph.nodes[static_cast<size_t>(node)].key);
    Object& copy = sandbox.Start(*state);
    const int left = dist[static_cast<size_t>(node)];
    Hint hint = book.Answer(copy);
    if (left == solver::Analysis::kNoWin) {
      EXPECT_EQ(hint.kind, Hint::Kind::DeadEnd);
    } else {
      EXPECT_EQ(hint.movesToWin, left);
      Outcome outcome = Outcome::Quiet;
      for (int moves = 0; moves < left && outcome == Outcome::Quiet; ++moves) {
        if (moves > 0) hint = book.Answer(copy);
        ASSERT_EQ(hint.kind, Hint::Kind::Move);
        EXPECT_EQ(hint.states, book.states());  // looked up, not searched
        EXPECT_EQ(hint.movesToWin, left - moves);
        int32_t total = 0;
        outcome = explorer.PlayMove(copy, hint.move, &total);
      }
      EXPECT_EQ(outcome, Outcome::Win);
      won += outcome == Outcome::Win;
    }
    sandbox.Drop(copy);
  }
  EXPECT_GT(won, 10u);
}

}  // namespace
}  // namespace tare
