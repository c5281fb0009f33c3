// End-to-end: the ghost hand teaches each kind of move once, through the
// real game under the automation driver.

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

// The very first level shows the drag onto the scale, until it is done.
TEST_F(TutorTest, TheFirstLevelShowsTheDragOntoTheScale) {
  TempDir data;
  Game game(data.path());
  ASSERT_TRUE(game.running());
  StartPlaying(game);
  const json s = game.State();
  ASSERT_EQ(s["level"]["map"], 0);
  const std::string first = s["level"]["solution"][0][0];
  const Watched w = Watch(game, 3.0, first, "ElectronicScale");
  EXPECT_GT(w.seen, 1.0);
  EXPECT_LT(w.nearFrom, 20.0);
  EXPECT_LT(w.nearTo, 20.0);
  ASSERT_TRUE(Ok(game.Send("drag " + first + " scale")));
  EXPECT_EQ(game.State()["progress"].value("Taught_scale", 0), 1);
}

}  // namespace
