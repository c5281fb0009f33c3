// End-to-end: levels at the ends of the 32-bit range, judged alike by the
// solver (`tare --solve`), the content checker (`tare --check`) and the game
// played through the driver. Each level is the whole play list of a copy of
// the shipped content.

#include <stdio.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/GameProcess.h"

namespace {

using namespace tare::e2e;

// A command's standard output and exit status.
struct Ran {
  std::string out;
  int status = -1;
};

Ran RunTare(const std::string& args) {
  Ran r;
  FILE* p = ::popen((std::string(TARE_BINARY) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char chunk[4096];
  for (size_t n; (n = ::fread(chunk, 1, sizeof chunk, p)) > 0;) r.out.append(chunk, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The shipped content with `level` (a solver fixture) as its one level.
void ContentWithOnly(const std::string& dir, const std::string& level) {
  fs::copy(fs::path(TARE_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
  fs::remove_all(fs::path(dir) / "levels");
  fs::create_directory(fs::path(dir) / "levels");
  fs::copy_file(fs::path(TARE_SOURCE_DIR) / "tests/fixtures/solver" / level,
                fs::path(dir) / "levels" / level);
  std::ifstream in(dir + "/scene.json");
  json scene = json::parse(in);
  std::function<void(json&)> walk = [&](json& o) {
    if (o.contains("components")) {
      for (json& c : o["components"])
        if (c["type"] == "MapManager") {
          c["maps"] = json::array({"@levels/" + level});
          c["noJoinInCirc"] = 0;
        } else if (c["type"] == "ChapterBook") {
          c["chapters"] = json::array();  // they begin at levels that are gone here
        }
    }
    if (o.contains("children"))
      for (json& child : o["children"]) walk(child);
  };
  for (json& root : scene["objects"]) walk(root);
  std::ofstream(dir + "/scene.json") << scene.dump(1);
  // The design rules' allowances name levels that are gone here.
  if (fs::exists(dir + "/design_allow.json"))
    std::ofstream(dir + "/design_allow.json") << json{{"allowances", json::array()}}.dump(1);
}

// Plays from the start panel, drops `props` onto the scale one by one and
// answers the state 2.5 s after the last (past both outcomes' views).
json PlayDrops(const std::string& content, const std::vector<std::string>& props) {
  TempDir data;
  Game game(data.path(), {"--content", content});
  EXPECT_TRUE(game.running());
  for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 1.1"})
    EXPECT_TRUE(Ok(game.Send(line))) << line;
  for (const std::string& p : props) {
    EXPECT_TRUE(Ok(game.Send("drag " + p + " scale"))) << p;
    if (game.State()["state"] != "Start") break;
  }
  EXPECT_TRUE(Ok(game.Send("wait 2.5")));
  return game.State();
}

// Four props of 1,573,741,824 g and a target of 2,000,000,000: two of them
// already pass the 32-bit range, where the scale's total stops, so the second
// drop bursts the scale and no win is left (a sum that wrapped would have
// reached the target with all four). Two props of 2^30 on a target of
// 2^31 - 1: their sum stops at the range's end, which is the target.
TEST(Rulebook, TotalsAtTheEndOfTheRangeAreJudgedAlikeEverywhere) {
  const struct {
    const char* level;
    bool solvable;
    int shortest;
    std::vector<std::string> drops;
    const char* outcome;  // "win" or "fail"
  } cases[] = {
      {"overflow_fail.json", false, 0, {"Teapot", "Vase", "Shoe", "Coin"}, "fail"},
      {"overflow_win.json", true, 2, {"Book", "Cup"}, "win"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    TempDir dir;
    const std::string content = dir.path() + "/content";
    ContentWithOnly(content, c.level);

    const Ran solve = RunTare("--solve " + content + " --json");
    ASSERT_NE(solve.out.find('['), std::string::npos) << solve.out;
    const json report = json::parse(solve.out.substr(solve.out.find('[')), nullptr, false);
    ASSERT_TRUE(report.is_array() && report.size() == 1) << solve.out;
    EXPECT_EQ(report[0]["solvable"], c.solvable) << solve.out;
    EXPECT_EQ(solve.status, c.solvable ? 0 : 1);
    if (c.solvable) {
      EXPECT_EQ(report[0]["shortestLength"], c.shortest);
    }

    const Ran check = RunTare("--check " + content);
    const bool refusedUnwinnable =
        check.out.find("no sequence of moves reaches the target") != std::string::npos;
    EXPECT_EQ(refusedUnwinnable, !c.solvable) << check.out;
    if (c.solvable) {
      EXPECT_EQ(check.status, 0) << check.out;
    }

    const json s = PlayDrops(content, c.drops);
    EXPECT_EQ(s["state"], "Ending");
    EXPECT_EQ(s["views"][c.outcome], true) << s["views"].dump();
    EXPECT_EQ(s["scale"]["display"], "2147483647");
    EXPECT_EQ(s["scale"]["props"].size(), 2u) << "the level ends at the second drop";
  }
}

}  // namespace
