// End-to-end: the ghost hand and its caption teach each mechanic once,
// through the real game under the automation driver.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "tests/e2e/GameProcess.h"
#include "tests/support/PlayList.h"

namespace {

using namespace tare::e2e;

class TutorTest : public ::testing::Test {
 protected:
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }

  // Loading, the start panel, the 1 s transition: play is released.
  static void StartPlaying(Game& game) {
    ASSERT_TRUE(Ok(game.Send("wait 3.1")));
    ASSERT_TRUE(Ok(game.Send("tap StartPanel/btn_ClickStart")));
    ASSERT_TRUE(Ok(game.Send("wait 1.05")));
    ASSERT_EQ(game.State()["state"], "Start");
  }

  static void PlaySolution(Game& game) {
    const json solution = game.State()["level"]["solution"];
    for (const json& move : solution) {
      if (move.size() > 2) {
        ASSERT_TRUE(Ok(game.Send("wait " + move[2].dump())));
      }
      ASSERT_TRUE(Ok(game.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>())));
    }
    ASSERT_TRUE(Ok(game.Send("wait 1")));
    ASSERT_EQ(game.State()["views"]["win"], true);
  }

  struct Watched {
    double seen = 0;                                                          // seconds the hand was visible
    double nearFrom = std::numeric_limits<double>::max(), nearTo = nearFrom;  // closest fingertip, px
  };

  // Samples the hand every 0.05 s: how long it shows and how close its
  // fingertip (the pivot, at the anchored position) comes to two objects'
  // screen points.
  static Watched Watch(Game& game, double seconds, const std::string& from = "", const std::string& to = "") {
    Watched w;
    auto screenOf = [&](const std::string& name) -> json {
      return name.empty() ? json(nullptr) : game.Inspect(name)["screen"];
    };
    const json a = screenOf(from), b = screenOf(to);
    const double height = 1920, scale = 1;  // the default screen: one pixel per reference unit
    for (double t = 0; t < seconds; t += 0.05) {
      EXPECT_TRUE(Ok(game.Send("wait 0.05")));
      const json hand = game.Inspect("GhostHand/Hand");
      if (hand["color"][3].get<double>() < 0.5) continue;
      w.seen += 0.05;
      const json at = game.Inspect("GhostHand")["anchoredPosition"];
      const double x = at[0].get<double>() * scale, y = height - at[1].get<double>() * scale;
      if (a.is_array())
        w.nearFrom = std::min(w.nearFrom, std::hypot(x - a[0].get<double>(), y - a[1].get<double>()));
      if (b.is_array())
        w.nearTo = std::min(w.nearTo, std::hypot(x - b[0].get<double>(), y - b[1].get<double>()));
    }
    return w;
  }
};

// The first drilling level teaches the stick twirled on the wood; a later
// level needs the same kind again. Reached by next level, the first shows
// the hand doing its recorded move once the tap-to-start overlay has released
// play (under it a drag would do nothing); after a restart the later one
// shows none, and neither does the first.
TEST_F(TutorTest, TheHandTeachesANewKindOnceAndRemembersItAcrossRestarts) {
  const int drill = tare::test::PlayListIndex("fire_01.json");
  ASSERT_GE(drill, 0);
  TempDir data;
  {
    Game game(data.path(), {"--map", std::to_string(drill - 1)});
    ASSERT_TRUE(game.running());
    StartPlaying(game);
    PlaySolution(game);
    ASSERT_TRUE(Ok(game.Send("tap btn_NextLevel")));
    ASSERT_TRUE(Ok(game.Send("wait 0.2")));
    json s = game.State();
    ASSERT_EQ(s["level"]["map"], drill);
    ASSERT_EQ(s["level"]["solution"][0], json::array({"Stick", "Wood"}));
    EXPECT_EQ(s["progress"].value("Taught_scale", 0), 1);
    EXPECT_FALSE(s["progress"].contains("Taught_drill"));
    ASSERT_TRUE(game.Inspect("MainPanel/btn_ClickStart")["active"].get<bool>());
    EXPECT_EQ(Watch(game, 2.0).seen, 0.0);
    ASSERT_TRUE(Ok(game.Send("tap MainPanel/btn_ClickStart")));
    const Watched w = Watch(game, 4.0, "Stick", "Wood");
    EXPECT_GT(w.seen, 1.0);
    EXPECT_LT(w.nearFrom, 20.0);
    EXPECT_LT(w.nearTo, 20.0);
    // It goes away while a prop is held, and comes back 8 s after it was put
    // back without progress.
    const json stick = game.Inspect("Stick");
    ASSERT_TRUE(Ok(game.Send("press " + stick["screen"][0].dump() + " " + stick["screen"][1].dump())));
    ASSERT_TRUE(Ok(game.Send("wait 0.5")));
    EXPECT_LT(game.Inspect("GhostHand/Hand")["color"][3].get<double>(), 0.05);
    ASSERT_TRUE(Ok(game.Send("release")));
    ASSERT_TRUE(Ok(game.Send("step 1")));
    EXPECT_EQ(Watch(game, 7.5).seen, 0.0);
    EXPECT_GT(Watch(game, 2.5).seen, 0.5);

    PlaySolution(game);
    EXPECT_EQ(game.State()["progress"].value("Taught_drill", 0), 1);
    EXPECT_EQ(game.Quit(), 0);
  }
  const int again = tare::test::PlayListIndex("fire_02.json");
  ASSERT_GT(again, drill);
  for (const int level : {again, drill}) {
    Game game(data.path(), {"--map", std::to_string(level)});
    ASSERT_TRUE(game.running());
    StartPlaying(game);
    const json s = game.State();
    ASSERT_EQ(s["level"]["solution"][0], json::array({"Stick", "Wood"}));
    EXPECT_EQ(s["progress"].value("Taught_drill", 0), 1);
    EXPECT_EQ(Watch(game, 3.0).seen, 0.0) << "level " << level;
  }
}

// The very first level shows the drag onto the scale, until it is done, and
// says the rule in a caption beside it, which goes at the first move.
TEST_F(TutorTest, TheFirstLevelShowsTheDragOntoTheScale) {
  TempDir data;
  Game game(data.path());
  ASSERT_TRUE(game.running());
  StartPlaying(game);
  const json s = game.State();
  ASSERT_EQ(s["level"]["map"], 0);
  const std::string first = s["level"]["solution"][0][0];
  EXPECT_FALSE(game.Inspect("Caption")["active"].get<bool>()) << "before the hand";
  const Watched w = Watch(game, 3.0, first, "ElectronicScale");
  EXPECT_GT(w.seen, 1.0);
  EXPECT_LT(w.nearFrom, 20.0);
  EXPECT_LT(w.nearTo, 20.0);
  EXPECT_TRUE(game.Inspect("Caption")["active"].get<bool>());
  EXPECT_EQ(game.Inspect("Caption/text_Caption")["text"], "Exactly the target \u2014 never over");
  ASSERT_TRUE(Ok(game.Send("drag " + first + " scale")));
  EXPECT_EQ(game.State()["progress"].value("Taught_scale", 0), 1);
  EXPECT_FALSE(game.Inspect("Caption")["active"].get<bool>());
}

// One kind, several mechanics: the stick that drills the wood also catches
// fire on it while it burns, which a later level needs. There, with drilling
// taught, the hand shows nothing until the wood burns, then shows the same
// drag again at once (the window is short) with its own caption, and the
// mechanic is stored as taught when the player does it.
TEST_F(TutorTest, EachMechanicOfAKindIsTaughtWhenTheMoveWouldPlayIt) {
  const int level = tare::test::PlayListIndex("fire_02.json");
  ASSERT_GE(level, 0);
  TempDir data;
  Game game(data.path(), {"--map", std::to_string(level)});
  ASSERT_TRUE(game.running());
  StartPlaying(game);
  json s = game.State();
  const json solution = s["level"]["solution"];
  ASSERT_EQ(solution[0], json::array({"Stick", "Wood"}));
  ASSERT_EQ(solution[1][0], "Stick");
  ASSERT_EQ(solution[1][1], "Wood");
  ASSERT_TRUE(Ok(game.Send("drag Stick Wood")));  // drills, as no hand has shown yet
  s = game.State();
  EXPECT_EQ(s["progress"].value("Taught_drill", 0), 1);
  EXPECT_FALSE(s["progress"].contains("Taught_catch-fire"));
  EXPECT_FALSE(game.Inspect("Caption")["active"].get<bool>()) << "the drill's own move hides it";
  // The stick is back at its place when the recorded wait is over.
  ASSERT_TRUE(Ok(game.Send("wait " + solution[1][2].dump())));
  const Watched w = Watch(game, 2.0, "Stick", "Wood");
  EXPECT_GT(w.seen, 0.3) << "shown within the wood's burning window";
  EXPECT_LT(w.nearFrom, 20.0);
  EXPECT_LT(w.nearTo, 20.0);
  EXPECT_TRUE(game.Inspect("Caption")["active"].get<bool>());
  EXPECT_EQ(game.Inspect("Caption/text_Caption")["text"], "The stick catches fire\nwhile the wood burns");
  ASSERT_TRUE(Ok(game.Send("drag Stick Wood")));
  EXPECT_EQ(game.State()["progress"].value("Taught_catch-fire", 0), 1);
  EXPECT_FALSE(game.Inspect("Caption")["active"].get<bool>());
}

}  // namespace
