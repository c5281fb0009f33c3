// The daily puzzle and the endless list played through the start panel, the
// levels coming from the background maker (here a stand-in job that hands
// out a shipped level's file, as the generator hands out a proven one): their
// wins keep the modes' records in the progress store and nothing else, the
// list's "Map" and "Level" and the SDK untouched, and the day's result is
// shared as its short text.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/Services.h"
#include "engine/storage/Storage.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/DailyPanel.h"
#include "game/modes/EndlessRun.h"
#include "game/modes/LevelMaker.h"
#include "tests/support/GameSession.h"

namespace tare {
namespace {

using nlohmann::json;

std::string TempDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("tare_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

std::string ShippedLevel(const std::string& file) {
  std::ifstream in(std::string(TARE_SOURCE_DIR) + "/content/levels/" + file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every order is made of level03.json (won by four drops on the scale);
// seed 13 makes nothing, as a seed the generator cannot prove.
void StandInMaker(World& world) {
  const std::string text = ShippedLevel("level03.json");
  LevelMaker::Of(world).SetJob([text](const LevelOrder& o) {
    MadeLevel m;
    m.ok = o.seed != 13;
    m.text = m.ok ? text : "";
    m.error = m.ok ? "" : "no variation was accepted";
    return m;
  });
  if (DailyPanel* daily = DailyPanel::Of(world)) daily->today = "2027-01-03";
}

void PlaySolution(test::Session& s) {
  const json solution = s.Send("state")["level"]["solution"];
  for (const json& move : solution) {
    if (move.size() > 2) s.Send("wait " + std::to_string(move[2].get<double>()));
    s.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
  }
  s.Send("wait 2");
}

// Waits (in game time) until `done` holds, up to a few seconds.
bool Until(test::Session& s, const std::function<bool()>& done) {
  for (int i = 0; i < 60 && !done(); ++i) {
    s.Send("wait 0.1");
  }
  return done();
}

TEST(DailyPuzzle, PlayedFromTheStartPanelKeepsTheDaysBestAndSharesIt) {
  const std::string dir = TempDir("daily");
  {
    test::SessionOptions options;
    options.level = "level00.json";
    options.afterLoad = StandInMaker;
    test::Session s(dir, options);
    ASSERT_TRUE(s.booted());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_Daily", "wait 0.5"}) s.Send(line);
    const json before = s.Send("state");
    ASSERT_EQ(before["panel"], "DailyPanel");
    DailyPanel* panel = DailyPanel::Of(s.world());
    ASSERT_TRUE(Until(s, [&] { return panel->ready(); })) << "the day's level never came";
    EXPECT_FALSE(s.Send("inspect DailyPanel/btn_Share")["active"].get<bool>()) << "nothing to share before a win";

    s.Send("tap DailyPanel/btn_Play");
    s.Send("wait 2.5");
    json st = s.Send("state");
    EXPECT_EQ(st["mode"], json({{"kind", "daily"}, {"date", "2027-01-03"}}));
    EXPECT_EQ(st["state"], "Start");
    PlaySolution(s);
    ASSERT_TRUE(s.Send("state")["views"]["win"].get<bool>());
    s.Send("tap btn_NextLevel");
    s.Send("wait 2.5");
    st = s.Send("state");
    EXPECT_EQ(st["panel"], "DailyPanel");
    EXPECT_TRUE(st["mode"].is_null());
    EXPECT_EQ(st["prefs"], before["prefs"]) << "the daily puzzle never touches Map or Level";
    EXPECT_EQ(st["analytics"].size(), before["analytics"].size()) << "the SDK heard of the daily puzzle";
    const json best = st["progress"]["daily/day/2027-01-03"];
    ASSERT_TRUE(best.is_object()) << st["progress"].dump();
    EXPECT_EQ(best["stars"], 3);
    EXPECT_EQ(st["progress"]["daily/streak"], 1);

    s.Send("tap DailyPanel/btn_Share");
    s.Send("wait 0.1");
    auto* shared = dynamic_cast<RecordingShare*>(&s.world().services().share());
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->texts().size(), 1u);
    EXPECT_EQ(shared->texts()[0],
              "Tare daily 2027-01-03 ★★★ " + std::to_string(best["moves"].get<int>()) + " moves");
    EXPECT_EQ(s.Send("inspect DailyPanel/btn_Share/Label")["text"], "COPIED!");

    // Midnight passes with the panel open: the next day's puzzle is ordered,
    // nothing of it is won yet, and yesterday's win keeps the streak.
    panel->today = "2027-01-04";
    s.Send("wait 0.1");
    EXPECT_FALSE(s.Send("inspect DailyPanel/btn_Share")["active"].get<bool>());
    EXPECT_FALSE(s.Send("inspect DailyPanel/text_Best")["active"].get<bool>());
    EXPECT_EQ(s.Send("inspect DailyPanel/text_Streak")["text"], "1 DAY IN A ROW");
    EXPECT_TRUE(panel->ready());

    for (const char* line : {"tap DailyPanel/btn_Back", "wait 0.5", "tap StartPanel/btn_ClickStart", "wait 2.5"})
      s.Send(line);
    st = s.Send("state");
    EXPECT_EQ(st["level"]["map"], 0) << "START plays the list's level as ever";
  }
  std::filesystem::remove_all(dir);
}

// With the game's own maker (the generator): the day's level is the same
// from two fresh data folders, and its recorded solution wins it, so the
// hint and the stars have a proven answer to go by.
TEST(DailyPuzzle, TheDaysGeneratedLevelIsTheSameForEveryPlayerAndItsSolutionWins) {
  const std::string dir = TempDir("daily_gen");
  json first;
  for (int player = 0; player < 2; ++player) {
    test::SessionOptions options;
    options.level = "level00.json";
    options.afterLoad = [](World& w) { DailyPanel::Of(w)->today = "2027-01-06"; };
    test::Session s(dir + "/" + std::to_string(player), options);
    ASSERT_TRUE(s.booted());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_Daily", "wait 0.5"}) s.Send(line);
    ASSERT_TRUE(DailyPanel::Of(s.world())->ready()) << s.Send("inspect DailyPanel/text_Note").dump();
    for (const char* line : {"tap DailyPanel/btn_Play", "wait 2.5"}) s.Send(line);
    json level = s.Send("state")["level"];
    ASSERT_EQ(s.Send("state")["mode"]["kind"], "daily");
    level.erase("frame");
    if (player == 0)
      first = level;
    else
      EXPECT_EQ(level, first) << "two players met two daily levels";
    PlaySolution(s);
    EXPECT_TRUE(s.Send("state")["views"]["win"].get<bool>()) << level.dump();
  }
  std::filesystem::remove_all(dir);
}

// Endless opens once the list has looped; its levels follow one another
// through NEXT, each win counted in its own records; a seed that made no
// level is passed over.
TEST(EndlessList, OpensAfterTheListAndPlaysMadeLevelsOneAfterAnother) {
  const std::string dir = TempDir("endless");
  {
    test::SessionOptions options;
    options.level = "level00.json";
    options.afterLoad = StandInMaker;
    test::Session s(dir, options);
    ASSERT_TRUE(s.booted());
    s.Send("wait 3.1");
    EXPECT_FALSE(s.Send("inspect StartPanel/btn_Endless")["active"].get<bool>()) << "not before the list is played";
    s.world().progress().SetInt(ChapterBook::kLoopedKey, 1);
    for (const char* line : {"tap StartPanel/btn_Setting", "wait 0.5", "tap SettingPanel/btn_Back", "wait 0.5"})
      s.Send(line);
    ASSERT_TRUE(s.Send("inspect StartPanel/btn_Endless")["active"].get<bool>());
    const json before = s.Send("state");
    s.Send("tap StartPanel/btn_Endless");
    ASSERT_TRUE(Until(s, [&] { return s.Send("state")["mode"].is_object(); }));
    s.Send("wait 2.5");
    json st = s.Send("state");
    EXPECT_EQ(st["mode"], json({{"kind", "endless"}, {"level", 1}}));
    PlaySolution(s);
    s.Send("tap btn_NextLevel");
    ASSERT_TRUE(Until(s, [&] { return s.Send("state")["mode"]["level"] == 2; }));
    s.Send("wait 2.5");
    st = s.Send("state");
    EXPECT_EQ(st["progress"]["endless/won"], 1);
    EXPECT_EQ(st["progress"]["endless/next"], 1);
    EXPECT_EQ(st["prefs"], before["prefs"]);
    EXPECT_EQ(st["analytics"].size(), before["analytics"].size());
    s.Send("tap MainPanel/btn_Back");
    s.Send("wait 2.5");
    EXPECT_EQ(s.Send("state")["panel"], "StartPanel");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tare
