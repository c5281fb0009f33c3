// End-to-end: the game flow through the automation driver.

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/GameProcess.h"

namespace {

using namespace tare::e2e;

// Names of the props on the scale.
std::vector<std::string> OnScale(const json& state) {
  return state["scale"]["props"].get<std::vector<std::string>>();
}

const json* FindProp(const json& state, const std::string& name) {
  for (const json& p : state["props"])
    if (p["name"] == name || p["path"] == name) return &p;
  return nullptr;
}

// The first value under `key` anywhere in `j` (null when there is none).
json FindKey(const json& j, const std::string& key) {
  if (j.is_object() && j.contains(key)) return j[key];
  if (!j.is_structured()) return nullptr;
  for (const json& v : j) {
    json found = FindKey(v, key);
    if (!found.is_null()) return found;
  }
  return nullptr;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);  // a game that died must fail the test, not kill it
    ASSERT_FALSE(data_.path().empty());
  }

  std::unique_ptr<Game> Launch(const std::vector<std::string>& extra = {}) {
    auto game = std::make_unique<Game>(data_.path(), extra);
    EXPECT_TRUE(game->running());
    return game;
  }

  // Loading panel for 3 s, then the start panel; its start button runs the
  // 1 s covered transition to the play view, which ends in state Start.
  static void StartPlaying(Game& game) {
    ASSERT_TRUE(Ok(game.Send("step 1")));  // the first frame opens the loading panel
    json s = game.State();
    ASSERT_EQ(s["panel"], "LoadingPanel") << s.dump();
    ASSERT_EQ(s["state"], "Prepare");
    const double opened = s["time"];
    ASSERT_TRUE(Ok(game.Send("wait 2.98")));
    ASSERT_EQ(game.State()["panel"], "LoadingPanel");
    // The hand-over comes 3 s after the panel opened, give or take the
    // frames its timer needs to start and to sum up its float steps.
    for (int i = 0; i < 5 && s["panel"] != "StartPanel"; ++i) {
      ASSERT_TRUE(Ok(game.Send("step 1")));
      s = game.State();
    }
    EXPECT_NEAR(s["time"].get<double>() - opened, 3.0, 0.0201);
    ASSERT_EQ(s["panel"], "StartPanel");
    ASSERT_EQ(s["state"], "Prepare");
    ASSERT_TRUE(Ok(game.Send("tap StartPanel/btn_ClickStart")));
    ASSERT_TRUE(Ok(game.Send("wait 0.99")));
    EXPECT_NE(game.State()["panel"], "MainPanel");
    ASSERT_TRUE(Ok(game.Send("step 1")));
    s = game.State();
    ASSERT_EQ(s["panel"], "MainPanel");
    ASSERT_EQ(s["state"], "Start");
  }

  // Play is released by the main panel's tap-to-start overlay after a
  // replay or a next level.
  static void ReleasePlay(Game& game) {
    if (game.State()["state"] == "Start") return;
    ASSERT_TRUE(Ok(game.Send("tap MainPanel/btn_ClickStart")));
    ASSERT_EQ(game.State()["state"], "Start");
  }

  // Replays the current level's recorded solution through `drag`.
  static void PlaySolution(Game& game) {
    const json solution = game.State()["level"]["solution"];
    ASSERT_TRUE(solution.is_array() && !solution.empty()) << solution.dump();
    for (const json& move : solution) {
      if (move.size() > 2) {
        ASSERT_TRUE(Ok(game.Send("wait " + move[2].dump())));
      }
      const json j = game.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
      ASSERT_TRUE(Ok(j)) << move.dump() << " -> " << j.dump();
    }
  }

  // Drags a prop to the scale by hand, one pointer move per frame, and
  // returns the game time of the frame in which the scale took it (NAN when
  // it never did). The finger is released afterwards.
  static double PutOnScale(Game& game, const std::string& prop) {
    const json before = game.State();
    const json* p = FindProp(before, prop);
    const json scale = game.Inspect("ElectronicScale");
    if (!p || !Ok(scale)) return NAN;
    const double x0 = (*p)["screen"][0], y0 = (*p)["screen"][1];
    const double x1 = scale["screen"][0], y1 = scale["screen"][1];
    const size_t count = OnScale(before).size();
    double landed = NAN;
    game.Send("press " + std::to_string(x0) + " " + std::to_string(y0));
    game.Send("step 1");
    for (int i = 1; i <= 30 && std::isnan(landed); ++i) {
      const double t = i / 30.0;
      game.Send("move " + std::to_string(x0 + (x1 - x0) * t) + " " + std::to_string(y0 + (y1 - y0) * t));
      game.Send("step 1");
      const json s = game.State();
      if (OnScale(s).size() > count) landed = s["time"].get<double>();
    }
    game.Send("release");
    game.Send("step 1");
    return landed;
  }

  // Waits until one frame before `seconds` have passed since `from`.
  static void WaitUntilJustBefore(Game& game, double from, double seconds) {
    const double left = from + seconds - 0.01 - game.Time();
    if (left > 0) {
      ASSERT_TRUE(Ok(game.Send("wait " + std::to_string(left))));
    }
  }

  TempDir data_;
};

// ---------------------------------------------------------------- protocol

TEST_F(DriverTest, AnswersEveryCommandWithOneJsonLine) {
  auto game = Launch();
  const struct {
    const char* command;
    const char* errorHas;  // null: the answer is ok
  } cases[] = {
      {"fly 3", "unknown command"},
      {"tap btn_ClickStart", "more than one"},  // the start and main panels both have one
      {"tap btn_Back", "more than one"},
      {"tap NoSuchThing", "no object"},
      {"inspect NoSuchThing", "no object"},
      {"drag NoSuchThing scale", "no object"},
      {"step x", "step"},
      {"wait", "wait"},
      {"tap StartPanel/btn_ClickStart", nullptr},
      {"inspect MainPanel/btn_ClickStart", nullptr},
      {"inspect \"Main Camera\"", nullptr},
      {"inspect \"Directional Light\"", nullptr},
      {"inspect Main Camera", "quote a name"},
      {"step 0x10", "whole number"},
      {"step 3 4", "at most 1 argument"},
      {"state please", "at most 0 arguments"},
      {"move 1e300 1e300", "from -100000 to 100000"},
      {"fly \xff", "not valid UTF-8"},
      {"tap \xff\xfe", "not valid UTF-8"},
      {"screenshot /tmp/\xc3.png", "not valid UTF-8"},
  };
  for (const auto& c : cases) {
    const json j = game->Send(c.command);
    ASSERT_TRUE(j.is_object() && j.contains("ok")) << c.command;
    if (!c.errorHas) {
      EXPECT_TRUE(Ok(j)) << c.command << " -> " << j.dump();
      continue;
    }
    EXPECT_FALSE(Ok(j)) << c.command;
    EXPECT_NE(j.value("error", "").find(c.errorHas), std::string::npos) << c.command << " -> " << j.dump();
  }
  EXPECT_EQ(game->Quit(), 0);
}

// A line too long to keep is answered once and skipped; the next line
// answers as usual.
TEST_F(DriverTest, AnOverlongLineIsRefusedAndTheNextOneAnswers) {
  auto game = Launch();
  const json j = game->Send("tap " + std::string(70000, 'x'));
  EXPECT_FALSE(Ok(j));
  EXPECT_NE(j.value("error", "").find("longer than 65536 bytes"), std::string::npos) << j.dump();
  EXPECT_TRUE(Ok(game->Send("step 1")));
  EXPECT_EQ(game->Quit(), 0);
}

// The developer screenshot key stops game time while it is held: a wait that
// meets the stop answers at once with an error saying so (and where the
// clock stands), and time runs again once the key is up.
TEST_F(DriverTest, AWaitThatGameTimeStopsForAnswers) {
  auto game = Launch();
  ASSERT_TRUE(Ok(game->Send("wait 3.1")));
  ASSERT_TRUE(Ok(game->Send("key M down")));
  json j = game->Send("wait 1.5");
  EXPECT_FALSE(Ok(j));
  EXPECT_NE(j.value("error", "").find("game time is stopped (time scale 0) after 1 frames of the wait"),
            std::string::npos)
      << j.dump();
  const double stopped = game->Time();
  j = game->Send("wait 0.5");
  EXPECT_FALSE(Ok(j));
  EXPECT_EQ(game->Time(), stopped);
  ASSERT_TRUE(Ok(game->Send("key M up")));
  ASSERT_TRUE(Ok(game->Send("step 1")));
  j = game->Send("wait 0.5");
  ASSERT_TRUE(Ok(j)) << j.dump();
  EXPECT_NEAR(game->Time() - stopped, 0.5, 0.0101);
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(DriverTest, StepAndWaitAdvanceTheFixedClock) {
  auto game = Launch();
  const json a = game->Send("step 5");
  ASSERT_TRUE(Ok(a));
  const json b = game->Send("wait 0.5");
  ASSERT_TRUE(Ok(b));
  EXPECT_EQ(b["frame"].get<int>() - a["frame"].get<int>(), 50);
  EXPECT_NEAR(b["time"].get<double>() - a["time"].get<double>(), 0.5, 1e-9);
  EXPECT_NEAR(a["time"].get<double>(), 0.01 * a["frame"].get<double>(), 1e-9);
}

TEST_F(DriverTest, StateAndInspectCarryTheDocumentedKeys) {
  auto game = Launch();
  ASSERT_TRUE(Ok(game->Send("wait 3.1")));
  const json s = game->State();
  ASSERT_TRUE(Ok(s));
  for (const char* key :
       {"frame", "time", "state", "panel", "level", "scale", "held", "props", "audio", "vibrations",
        "analytics", "events", "prefs", "progress", "switches", "views", "camera"})
    EXPECT_TRUE(s.contains(key)) << key;
  for (const char* key : {"number", "map", "count", "target", "solution"})
    EXPECT_TRUE(s["level"].contains(key)) << key;
  for (const char* key : {"visible", "broken", "display", "color", "props"})
    EXPECT_TRUE(s["scale"].contains(key));
  for (const char* key : {"playing", "played"}) EXPECT_TRUE(s["audio"].contains(key)) << key;
  for (const char* key : {"sound", "vibration"}) EXPECT_TRUE(s["switches"].contains(key)) << key;
  for (const char* key : {"win", "fail"}) EXPECT_TRUE(s["views"].contains(key)) << key;
  for (const char* key : {"fov", "position", "rotation"}) EXPECT_TRUE(s["camera"].contains(key)) << key;
  ASSERT_FALSE(s["props"].empty());
  for (const char* key : {"path", "name", "class", "active", "weight", "minWeight", "maxWeight", "isOnScale",
                          "isCanMove", "position", "screen"})
    EXPECT_TRUE(s["props"][0].contains(key)) << key;
  EXPECT_EQ(s["props"][0]["class"], "Prop");
  EXPECT_TRUE(s["held"].is_null());
  // Both switches are on after start-up, whatever their authored value.
  EXPECT_EQ(s["switches"]["sound"], true);
  EXPECT_EQ(s["switches"]["vibration"], true);

  const json label = game->Inspect("StartPanel/text_Level");
  ASSERT_TRUE(Ok(label)) << label.dump();
  for (const char* key : {"path", "parent", "active", "position", "screen", "components", "text", "color",
                          "anchoredPosition", "scale"})
    EXPECT_TRUE(label.contains(key)) << key;
  EXPECT_EQ(label["parent"], "UI/StartPanel");
  EXPECT_EQ(label["text"], "LEVEL  1");
  const json hand = game->Inspect("image_Hand");
  ASSERT_TRUE(Ok(hand));
  EXPECT_TRUE(hand.contains("sprite"));
  EXPECT_TRUE(hand.contains("color"));
  // Touch targets: the start button is far larger than a finger's 48 px.
  const json start = game->Inspect("StartPanel/btn_ClickStart");
  ASSERT_TRUE(Ok(start));
  EXPECT_GE(start["rect"][2].get<double>(), 48);
  EXPECT_GE(start["rect"][3].get<double>(), 48);
}

// ---------------------------------------------------------------- play

// Launch, play level 1 by its recorded solution, win, go on to level 2, quit;
// a relaunch continues with level 2.
TEST_F(DriverTest, WinsTheFirstLevelAndKeepsProgressAcrossRestarts) {
  {
    auto game = Launch();
    StartPlaying(*game);
    json s = game->State();
    EXPECT_EQ(s["level"]["map"], 0);
    EXPECT_EQ(s["level"]["number"], 1);
    const int target = s["level"]["target"];
    const json solution = s["level"]["solution"];
    ASSERT_EQ(solution.size(), 1u);

    // Play the recorded move by hand to time the ending from the landing.
    const double landed = PutOnScale(*game, solution[0][0]);
    ASSERT_FALSE(std::isnan(landed));
    s = game->State();
    EXPECT_EQ(s["state"], "Ending");
    EXPECT_EQ(s["panel"], "OverPanel");
    EXPECT_EQ(s["views"]["win"], false);
    WaitUntilJustBefore(*game, landed, 0.9);
    EXPECT_EQ(game->State()["views"]["win"], false);
    ASSERT_TRUE(Ok(game->Send("step 1")));
    s = game->State();
    EXPECT_EQ(s["views"]["win"], true);
    EXPECT_EQ(s["views"]["fail"], false);
    EXPECT_EQ(s["scale"]["display"], std::to_string(target));
    EXPECT_EQ(s["scale"]["color"], json::array({0, 1, 0, 1}));
    const auto played = s["audio"]["played"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(played.begin(), played.end(), "Win"), played.end());

    ASSERT_TRUE(Ok(game->Send("tap btn_NextLevel")));
    ASSERT_TRUE(Ok(game->Send("wait 0.19")));
    EXPECT_EQ(game->State()["prefs"].value("Level", 0), 0);
    ASSERT_TRUE(Ok(game->Send("step 1")));
    s = game->State();
    EXPECT_EQ(s["panel"], "MainPanel");
    EXPECT_EQ(s["prefs"]["Level"], 1);
    EXPECT_EQ(s["prefs"]["Map"], 1);
    EXPECT_EQ(s["level"]["map"], 1);
    EXPECT_EQ(s["level"]["number"], 2);
    EXPECT_EQ(s["scale"]["display"], "0");
    EXPECT_TRUE(OnScale(s).empty());
    // The state stays Ending until the overlay releases play.
    EXPECT_EQ(s["state"], "Ending");
    ReleasePlay(*game);
    EXPECT_EQ(game->Quit(), 0);
  }
  // The settings hold the level index and the counter alone; the stars, the
  // kind of move done and how far the list was played are the game's own
  // progress.
  EXPECT_EQ(json::parse(std::ifstream(data_.path() + "/settings.json")),
            json::parse(R"({"Level":1,"Map":1})"));
  EXPECT_EQ(json::parse(std::ifstream(data_.path() + "/progress.json")),
            json::parse(R"({"Stars0":3,"Taught_scale":1,"list/reached":1})"));
  auto game = Launch();
  ASSERT_TRUE(Ok(game->Send("wait 3.1")));
  const json label = game->Inspect("StartPanel/text_Level");
  EXPECT_EQ(label["text"], "LEVEL  2");
  const json s = game->State();
  EXPECT_EQ(s["level"]["map"], 1);
  EXPECT_EQ(s["level"]["number"], 2);
  EXPECT_EQ(s["prefs"], json::parse(R"({"Level":1,"Map":1})"));
  EXPECT_EQ(s["progress"]["Stars0"], 3);
}

// A hint asked goes to the game's own log (its file and the driver's
// `events`); the publishing SDK gets the three progression events only.
TEST_F(DriverTest, HintsGoToTheGamesOwnLogNeverThroughTheSdk) {
  {
    auto game = Launch();
    StartPlaying(*game);
    ReleasePlay(*game);
    ASSERT_TRUE(Ok(game->Send("tap MainPanel/btn_Hint")));
    ASSERT_TRUE(Ok(game->Send("wait 0.5")));
    // The untouched level's hint is its recorded solution's first move, as `drag` takes it.
    const json shown = game->State();
    EXPECT_EQ(shown["hint"],
              json::array({shown["level"]["solution"][0][0], shown["level"]["solution"][0][1]}));
    PlaySolution(*game);
    ASSERT_TRUE(Ok(game->Send("wait 1")));
    ASSERT_TRUE(Ok(game->Send("tap btn_NextLevel")));
    ASSERT_TRUE(Ok(game->Send("wait 0.3")));
    const json s = game->State();
    ASSERT_EQ(s["events"].size(), 1u) << s["events"].dump();
    EXPECT_EQ(s["events"][0],
              json::parse(R"({"event":"hint used","params":{"Current Level":"1","Hints Used":"1"}})"));
    std::vector<std::string> sdk;
    for (const json& e : s["analytics"]) sdk.push_back(e["event"]);
    EXPECT_EQ(sdk, (std::vector<std::string>{"mission started", "mission complete", "mission started"}));
    EXPECT_EQ(game->Quit(), 0);
  }
  std::ifstream sdkLog(data_.path() + "/analytics.jsonl");
  for (std::string line; std::getline(sdkLog, line);) {
    const std::string event = json::parse(line)["event"];
    EXPECT_TRUE(event == "mission started" || event == "mission complete" || event == "mission failed")
        << line;
  }
  std::ifstream ownLog(data_.path() + "/events.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(ownLog, line));
  EXPECT_EQ(json::parse(line)["event"], "hint used");
  EXPECT_FALSE(std::getline(ownLog, line)) << line;
}

// Right after the start transition play is already released while the
// tap-to-start overlay still covers the view: the release of the first drop
// hides the overlay but must not set Start again during the outcome.
TEST_F(DriverTest, TheFirstDropThroughTheOverlayKeepsTheOutcomeGoing) {
  auto game = Launch();
  StartPlaying(*game);
  EXPECT_TRUE(game->Inspect("MainPanel/btn_ClickStart")["active"].get<bool>());
  const json solution = game->State()["level"]["solution"];
  ASSERT_TRUE(Ok(game->Send("drag " + solution[0][0].get<std::string>() + " scale")));
  const json s = game->State();
  EXPECT_EQ(s["state"], "Ending");
  EXPECT_FALSE(game->Inspect("MainPanel/btn_ClickStart")["active"].get<bool>());
}

// After next level the state stays Ending and after the main panel's replay
// it is Pause, both under the tap-to-start overlay: a drag there picks
// nothing and leaves the scale empty; its lift is the overlay's tap, which
// releases play, and the next drag lands on the scale.
TEST_F(DriverTest, ADragUnderTheOverlayOnlyReleasesPlay) {
  auto game = Launch();
  StartPlaying(*game);
  PlaySolution(*game);
  ASSERT_TRUE(Ok(game->Send("wait 1")));
  ASSERT_EQ(game->State()["views"]["win"], true);
  ASSERT_TRUE(Ok(game->Send("tap btn_NextLevel")));
  ASSERT_TRUE(Ok(game->Send("wait 0.2")));

  const struct {
    const char* how;
    const char* heldState;
  } rounds[] = {{"after next level", "Ending"}, {"after the main panel's replay", "Pause"}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.how);
    json s = game->State();
    ASSERT_EQ(s["panel"], "MainPanel");
    ASSERT_EQ(s["state"], round.heldState);
    ASSERT_TRUE(game->Inspect("MainPanel/btn_ClickStart")["active"].get<bool>());
    const std::string first = s["level"]["solution"][0][0];
    ASSERT_TRUE(Ok(game->Send("drag " + first + " scale")));
    s = game->State();
    EXPECT_TRUE(OnScale(s).empty());
    EXPECT_TRUE(s["held"].is_null());
    EXPECT_EQ(s["scale"]["display"], "0");
    EXPECT_EQ(s["state"], "Start");
    EXPECT_FALSE(game->Inspect("MainPanel/btn_ClickStart")["active"].get<bool>());
    ASSERT_TRUE(Ok(game->Send("drag " + first + " scale")));
    EXPECT_EQ(OnScale(game->State()), std::vector<std::string>{first});
    ASSERT_TRUE(Ok(game->Send("tap MainPanel/btn_Replay")));
    ASSERT_TRUE(Ok(game->Send("wait 0.2")));
  }
}

// A replay that rebuilds the level while a finger holds a prop: the finger
// lifts on the tap-to-start overlay, and that tap releases play (the prop it
// picked is gone, so it is no drop to wait for).
TEST_F(DriverTest, AReplayDuringADragStillReleasesPlay) {
  auto game = Launch();
  StartPlaying(*game);
  ReleasePlay(*game);
  const json coin = *FindProp(game->State(), game->State()["level"]["solution"][0][0]);
  ASSERT_TRUE(Ok(game->Send("tap MainPanel/btn_Replay")));  // acts 0.2 s later
  ASSERT_TRUE(Ok(game->Send("press " + coin["screen"][0].dump() + " " + coin["screen"][1].dump())));
  ASSERT_TRUE(Ok(game->Send("step 1")));
  ASSERT_FALSE(game->State()["held"].is_null());
  ASSERT_TRUE(Ok(game->Send("wait 0.3")));
  json s = game->State();
  ASSERT_EQ(s["state"], "Pause");
  ASSERT_TRUE(game->Inspect("MainPanel/btn_ClickStart")["active"].get<bool>());
  ASSERT_TRUE(Ok(game->Send("release")));
  ASSERT_TRUE(Ok(game->Send("step 1")));
  EXPECT_EQ(game->State()["state"], "Start");
  EXPECT_FALSE(game->Inspect("MainPanel/btn_ClickStart")["active"].get<bool>());
}

// Overloading the scale bursts it and shows the fail view at 2 s; a replay
// rebuilds the same level from its template.
TEST_F(DriverTest, OverloadFailsAndReplayRebuildsTheLevel) {
  auto game = Launch({"--map", "2"});
  StartPlaying(*game);
  json s = game->State();
  ASSERT_EQ(s["level"]["map"], 2);
  const int target = s["level"]["target"];
  // Heaviest first: each prop alone stays below the target, two overshoot.
  std::vector<std::pair<int, std::string>> props;
  for (const json& p : s["props"]) props.push_back({p["weight"].get<int>(), p["name"].get<std::string>()});
  std::sort(props.rbegin(), props.rend());
  ASSERT_GE(props.size(), 2u);
  ASSERT_LT(props[0].first, target);
  ASSERT_GT(props[0].first + props[1].first, target);

  ASSERT_FALSE(std::isnan(PutOnScale(*game, props[0].second)));
  EXPECT_EQ(game->State()["state"], "Start");
  const double landed = PutOnScale(*game, props[1].second);
  ASSERT_FALSE(std::isnan(landed));
  s = game->State();
  EXPECT_EQ(s["state"], "Ending");
  EXPECT_EQ(s["panel"], "OverPanel");

  WaitUntilJustBefore(*game, landed, 1.0);
  EXPECT_EQ(game->State()["scale"]["visible"], true);
  ASSERT_TRUE(Ok(game->Send("step 1")));
  s = game->State();
  EXPECT_EQ(s["scale"]["visible"], false);
  EXPECT_EQ(s["scale"]["broken"], true);
  EXPECT_EQ(s["vibrations"], 1);
  WaitUntilJustBefore(*game, landed, 2.0);
  EXPECT_EQ(game->State()["views"]["fail"], false);
  ASSERT_TRUE(Ok(game->Send("step 1")));
  s = game->State();
  EXPECT_EQ(s["views"]["fail"], true);
  EXPECT_EQ(s["views"]["win"], false);
  const auto played = s["audio"]["played"].get<std::vector<std::string>>();
  for (const char* cue : {"ElectronicScale_Broken", "Blast", "Fail"})
    EXPECT_NE(std::find(played.begin(), played.end(), cue), played.end()) << cue;

  ASSERT_TRUE(Ok(game->Send("tap btn_Replays0")));
  ASSERT_TRUE(Ok(game->Send("wait 0.2")));
  s = game->State();
  EXPECT_EQ(s["panel"], "MainPanel");
  EXPECT_EQ(s["level"]["map"], 2);
  EXPECT_EQ(s["prefs"]["Map"], 2);
  EXPECT_EQ(s["scale"]["visible"], true);
  EXPECT_EQ(s["scale"]["broken"], false);
  EXPECT_EQ(s["scale"]["display"], "0");
  EXPECT_TRUE(OnScale(s).empty());
  EXPECT_EQ(s["props"].size(), props.size());  // the old copy is gone
  for (const json& p : s["props"]) EXPECT_FALSE(p["isOnScale"].get<bool>()) << p.dump();
  bool failedEvent = false;
  for (const json& e : s["analytics"]) failedEvent = failedEvent || e["event"] == "mission failed";
  EXPECT_TRUE(failedEvent);

  // The rebuilt level plays again.
  ReleasePlay(*game);
  PlaySolution(*game);
  ASSERT_TRUE(Ok(game->Send("wait 1")));
  EXPECT_EQ(game->State()["views"]["win"], true);
}

// The win view's stars rate the moves against the recorded (shortest)
// solution: its own moves earn three, taking the first props off and back on
// again earns one. The best per level is stored and a worse win keeps it.
TEST_F(DriverTest, TheWinViewsStarsRateTheMovesAndTheBestIsKept) {
  auto game = Launch({"--map", "3"});
  StartPlaying(*game);
  const json solution = game->State()["level"]["solution"];
  ASSERT_GE(solution.size(), 2u);
  for (const json& move : solution) ASSERT_EQ(move[1], "scale") << "a plain sum, every move onto the scale";
  const json on = game->Inspect("overPanels1")["fields"]["StarRating"]["starOn"];
  auto shown = [&] {
    int lit = 0;
    for (int i = 0; i < 3; ++i) lit += game->Inspect("Stars/Star" + std::to_string(i))["color"] == on;
    return lit;
  };
  // Off the scale by hand: press where it stands, let go where it rested.
  auto takeOff = [&](const std::string& name, const json& rest) {
    const json at = (*FindProp(game->State(), name))["screen"];
    game->Send("press " + at[0].dump() + " " + at[1].dump());
    game->Send("step 1");
    game->Send("move " + rest[0].dump() + " " + rest[1].dump());
    game->Send("step 1");
    game->Send("release");
    game->Send("wait 0.6");
  };
  auto longWin = [&] {
    const json start = game->State();
    for (size_t i = 0; i < 2; ++i) {
      const std::string name = solution[i][0];
      ASSERT_TRUE(Ok(game->Send("drag " + name + " scale")));
      takeOff(name, (*FindProp(start, name))["screen"]);
      ASSERT_FALSE((*FindProp(game->State(), name))["isOnScale"].get<bool>()) << name;
    }
    PlaySolution(*game);
    ASSERT_TRUE(Ok(game->Send("wait 1")));
    ASSERT_EQ(game->State()["views"]["win"], true);
  };
  auto replay = [&] {
    ASSERT_TRUE(Ok(game->Send("tap btn_Replays1")));
    ASSERT_TRUE(Ok(game->Send("wait 0.3")));
    ReleasePlay(*game);
  };
  const std::string moves = std::to_string(solution.size() + 4) + " moves";

  longWin();
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(game->State()["progress"]["Stars3"], 1);
  EXPECT_EQ(game->Inspect("text_Moves")["text"].get<std::string>().rfind(moves, 0), 0u);
  replay();
  PlaySolution(*game);
  ASSERT_TRUE(Ok(game->Send("wait 1")));
  EXPECT_EQ(shown(), 3);
  EXPECT_EQ(game->State()["progress"]["Stars3"], 3);
  replay();
  longWin();
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(game->State()["progress"]["Stars3"], 3);
}

// The main panel's back button returns to the menu mid-level; starting again
// sets the level up afresh.
TEST_F(DriverTest, BackToTheMenuMidLevelAndStartAgain) {
  auto game = Launch({"--map", "1"});
  StartPlaying(*game);
  const json solution = game->State()["level"]["solution"];
  ASSERT_GE(solution.size(), 2u);
  ASSERT_FALSE(std::isnan(PutOnScale(*game, solution[0][0])));
  EXPECT_EQ(OnScale(game->State()).size(), 1u);

  ASSERT_TRUE(Ok(game->Send("tap MainPanel/btn_Back")));
  ASSERT_TRUE(Ok(game->Send("wait 0.2")));
  json s = game->State();
  EXPECT_EQ(s["state"], "Pause");
  EXPECT_EQ(s["panel"], "BigSceneryPanel");
  EXPECT_TRUE(OnScale(s).empty());
  ASSERT_TRUE(Ok(game->Send("wait 1.1")));
  s = game->State();
  EXPECT_EQ(s["panel"], "StartPanel");
  EXPECT_EQ(game->Inspect("StartPanel/text_Level")["text"], "LEVEL  1");

  ASSERT_TRUE(Ok(game->Send("tap StartPanel/btn_ClickStart")));
  ASSERT_TRUE(Ok(game->Send("wait 1")));
  s = game->State();
  EXPECT_EQ(s["panel"], "MainPanel");
  EXPECT_EQ(s["state"], "Start");
  EXPECT_EQ(s["level"]["map"], 1);
  PlaySolution(*game);
  ASSERT_TRUE(Ok(game->Send("wait 1")));
  EXPECT_EQ(game->State()["views"]["win"], true);
}

// ---------------------------------------------------------------- bad data

// Content the checker rejects still plays: a level weight of INT_MIN is
// clamped as the level is set up (with an error), and the pour that used to
// overflow runs to the end.
TEST_F(DriverTest, AWeightTheCheckerRejectsIsClampedAndThePourRuns) {
  TempDir content;
  fs::copy(std::string(TARE_SOURCE_DIR) + "/content", content.path(), fs::copy_options::recursive);
  const std::string level = content.path() + "/levels/liquid_01_pour.json";
  json doc = json::parse(std::ifstream(level));
  json& mid = doc["objects"][0]["children"][0];
  ASSERT_EQ(mid["name"], "Water_Mid");
  mid["override"][""]["WaterMid"]["weight"] = INT32_MIN;
  std::ofstream(level) << doc.dump(2);
  const json maps = FindKey(json::parse(std::ifstream(content.path() + "/scene.json")), "maps");
  const auto at = std::find(maps.begin(), maps.end(), "@levels/liquid_01_pour.json");
  ASSERT_NE(at, maps.end());
  const int map = int(at - maps.begin());

  auto game = Launch({"--content", content.path(), "--map", std::to_string(map)});
  StartPlaying(*game);
  json s = game->State();
  const json* water = FindProp(s, "Water_Mid");
  ASSERT_TRUE(water);
  EXPECT_EQ((*water)["weight"], (*water)["minWeight"]);
  PlaySolution(*game);
  ASSERT_TRUE(Ok(game->Send("wait 2")));
  EXPECT_TRUE(Ok(game->State()));
  EXPECT_EQ(game->Quit(), 0);
  std::ifstream log(data_.path() + "/stderr.log");
  const std::string err((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(err.find("weight -2147483648 lies outside"), std::string::npos) << err;
}

// Every count of levels won that the game can store is read back: a
// million shows level 1000001, and at the end of the int range counting
// stops (winning there keeps the largest number, computed without overflow,
// which the sanitizer build would stop on). Only a negative count is
// damaged: it reads as level 1 with one message.
TEST_F(DriverTest, EveryStoredLevelCountReadsBackAndCountingStopsAtTheEnd) {
  const struct {
    const char* stored;
    const char* shown;
    int after;  // the stored count after a win and next
  } cases[] = {{"1000000", "1000001", 1000001},
               {"2147483646", "2147483647", 2147483647},
               {"2147483647", "2147483647", 2147483647},
               {"-5", "1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TempDir data;
    std::ofstream(data.path() + "/settings.json") << "{\"Level\": " << c.stored << ", \"Map\": 0}";
    {
      Game game(data.path());
      StartPlaying(game);
      EXPECT_EQ(game.Inspect("StartPanel/text_Level")["text"], std::string("LEVEL  ") + c.shown);
      json s = game.State();
      EXPECT_EQ(std::to_string(s["level"]["number"].get<int64_t>()), c.shown);
      EXPECT_EQ(s["analytics"][0]["params"]["Current Level"], c.shown);
      PlaySolution(game);
      ASSERT_TRUE(Ok(game.Send("wait 1")));
      ASSERT_TRUE(Ok(game.Send("tap btn_NextLevel")));
      ASSERT_TRUE(Ok(game.Send("wait 0.3")));
      s = game.State();
      EXPECT_EQ(s["prefs"]["Level"], c.after);
      EXPECT_EQ(s["analytics"][1]["params"]["Current Level Complete"], c.shown);
      EXPECT_EQ(game.Quit(), 0);
    }
    std::ifstream log(data.path() + "/stderr.log");
    const std::string err((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const std::string says = std::string("the stored \"Level\" ") + c.stored + " is damaged";
    if (c.stored[0] != '-') {
      EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
      continue;
    }
    EXPECT_NE(err.find(says), std::string::npos) << err;
    EXPECT_EQ(err.find(says, err.find(says) + 1), std::string::npos) << "said twice: " << err;
  }
}

// A file size limit (ulimit -f) fails a write like a full disk: the
// screenshot answers an error and leaves no file, and the game plays on
// instead of ending on the limit's signal.
TEST_F(DriverTest, AFileSizeLimitFailsTheScreenshotNotTheGame) {
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 8192;  // room for the settings and the log, not for a picture
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Game game(data_.path(), {"--size", "540x960"}, /*withRenderer=*/true);  // the child keeps the limit
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(game.running());
  ASSERT_TRUE(Ok(game.Send("wait 3.1")));
  const std::string shots = data_.path() + "/shots";
  fs::create_directory(shots);
  const json j = game.Send("screenshot " + shots + "/a.png");
  if (j.value("error", "").find("no renderer") != std::string::npos) GTEST_SKIP() << "no EGL context here";
  EXPECT_FALSE(Ok(j));
  EXPECT_NE(j.value("error", "").find("File too large"), std::string::npos) << j.dump();
  EXPECT_TRUE(fs::is_empty(shots)) << "a cut-off picture or its temp file was left";
  EXPECT_TRUE(Ok(game.State()));
  EXPECT_EQ(game.Quit(), 0);
}

// A file where the data folder should be: one message, and play goes on.
TEST_F(DriverTest, AFileInPlaceOfTheDataFolderIsToldOnce) {
  const std::string notAFolder = data_.path() + "/data";
  std::ofstream(notAFolder) << "x";
  const std::string err = data_.path() + "/err.txt";
  const std::string cmd = "printf 'wait 4\\nstate\\nquit\\n' | " + std::string(TARE_BINARY) +
                          " --headless --driver --no-gl --data-dir " + notAFolder + " --content " +
                          TARE_SOURCE_DIR + "/content > /dev/null 2> " + err;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(err);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("the data folder " + notAFolder + " is unusable (it is not a folder)"),
            std::string::npos);
}

// Every level template, at the widest and at the narrowest aspect class:
// its props and the scale stand inside the play view, below the main panel's
// top bar, and its recorded solution wins. The play list is replayed in
// slices, each a test of its own, so that CTest runs them side by side.
constexpr int kLevelsPerSlice = 8;
constexpr int kSlices = 13;

class EveryLevel : public DriverTest, public ::testing::WithParamInterface<int> {
 protected:
  int LevelCount() {
    auto game = Launch();
    EXPECT_TRUE(Ok(game->Send("step 1")));
    return game->State()["level"]["count"];
  }
};

TEST_F(EveryLevel, TheSlicesCoverThePlayList) {
  const int count = LevelCount();
  ASSERT_GT(count, 0);
  EXPECT_LE(count, kSlices * kLevelsPerSlice) << "raise kSlices so that every level is replayed";
}

TEST_P(EveryLevel, FitsThePlayViewAndItsSolutionWins) {
  const int count = LevelCount();
  ASSERT_GT(count, 0);
  const int first = GetParam() * kLevelsPerSlice;
  const int end = std::min(count, first + kLevelsPerSlice);
  if (first >= count) GTEST_SKIP() << "the play list has " << count << " levels";
  const struct {
    int width, height;
  } screens[] = {{1536, 2048}, {1080, 2400}};  // 4:3 at 22 degrees, 20:9 at 27 degrees
  for (const auto& screen : screens) {
    for (int map = first; map < end; ++map) {
      const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
      SCOPED_TRACE(size + ", level template " + std::to_string(map));
      TempDir data;
      Game game(data.path(), {"--map", std::to_string(map), "--size", size});
      ASSERT_TRUE(game.running());
      StartPlaying(game);
      json s = game.State();
      ASSERT_EQ(s["level"]["map"], map);

      // The top bar (back, target, replay) ends 250 reference px down.
      const double ui = std::min(screen.width / 1080.0, screen.height / 1920.0);
      const double top = 250 * ui, margin = 60 * ui;
      std::vector<std::pair<std::string, json>> points;
      for (const json& p : s["props"]) points.push_back({p["name"], p["screen"]});
      points.push_back({"the scale", game.Inspect("ElectronicScale")["screen"]});
      for (const auto& [name, at] : points) {
        ASSERT_TRUE(at.is_array()) << name;
        const double x = at[0], y = at[1];
        EXPECT_GE(x, margin) << name;
        EXPECT_LE(x, screen.width - margin) << name;
        EXPECT_GE(y, top + margin) << name;
        EXPECT_LE(y, screen.height - margin) << name;
      }

      PlaySolution(game);
      ASSERT_TRUE(Ok(game.Send("wait 1")));
      s = game.State();
      EXPECT_EQ(s["views"]["win"], true) << s["scale"].dump();
      EXPECT_EQ(s["scale"]["display"], std::to_string(s["level"]["target"].get<int>()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PlayList, EveryLevel, ::testing::Range(0, kSlices),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const int first = info.param * kLevelsPerSlice;
                           return "Templates" + std::to_string(first) + "To" +
                                  std::to_string(first + kLevelsPerSlice - 1);
                         });

}  // namespace
