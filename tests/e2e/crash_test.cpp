// Crash consistency: the headless game is killed (SIGKILL) at random moments
// around the two saves that go with winning a level, again and again on one
// data folder: the win view's stars (the progress store) and the next
// level's "Map" and "Level" (the settings). After every kill the stored pair
// must be one the game really stored, the one from before the win or the one
// after it: never torn (one new, one old), lost or reset; the level's stars
// must be the old ones or the new; and the next start must read both stores
// without calling them damaged.
//
// TARE_CRASH_KILLS sets the number of kills (by default 100, 30 in the
// sanitizer build; `make soak` runs more).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "tests/e2e/GameProcess.h"

namespace {

using namespace tare::e2e;
using Pair = std::pair<int, int>;  // Map, Level

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sanitizer build runs the same loop shorter (each round there plays
// a level several times slower); the plain build does the hundred.
int Kills() {
  const char* env = std::getenv("TARE_CRASH_KILLS");
  const int n = env ? std::atoi(env) : 0;
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kDefault = 30;
#else
  constexpr int kDefault = 100;
#endif
  return n > 0 ? n : kDefault;
}

// True when a killed save left one of its temp files (the next start
// removes them): the kill came between the temp's creation and its rename.
bool LeftTempFiles(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
  return false;
}

// The stored pair, or (-1, -1) when settings.json is missing or unreadable.
Pair StoredPair(const std::string& dir) {
  const json j = json::parse(ReadText(dir + "/settings.json"), nullptr, false);
  if (!j.is_object()) return {-1, -1};
  return {j.value("Map", -1), j.value("Level", 0)};  // no "Level" yet: no level won
}

// The stored progress, or null when progress.json is unreadable.
json StoredProgress(const std::string& dir) {
  const json j = json::parse(ReadText(dir + "/progress.json"), nullptr, false);
  return j.is_object() ? j : json();
}

// Lowers a level's stored stars to one before a round, so that the round's
// three-star win changes them (the game is not running meanwhile).
void LowerStars(const std::string& dir, int map) {
  json progress = StoredProgress(dir);
  if (progress.is_null()) progress = json::object();
  progress["Stars" + std::to_string(map)] = 1;
  std::ofstream(dir + "/progress.json", std::ios::trunc) << progress.dump() << "\n";
}

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_FALSE(data_.path().empty());
  }

  // Boots and plays the current level's recorded solution; the win view
  // (and its stars' save) comes 0.9 s after the last landing. Returns false
  // (with a failure) when the game does not get there.
  static bool PlaySolution(Game& game) {
    if (!Ok(game.Send("wait 3.1")) || !Ok(game.Send("tap StartPanel/btn_ClickStart")) ||
        !Ok(game.Send("wait 1.1"))) {
      ADD_FAILURE() << "the game did not start";
      return false;
    }
    const json solution = game.State()["level"]["solution"];
    for (const json& move : solution) {
      if (move.size() > 2) game.Send("wait " + move[2].dump());
      const json j = game.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
      if (!Ok(j)) {
        ADD_FAILURE() << move.dump() << " -> " << j.dump();
        return false;
      }
    }
    return true;
  }

  static bool WaitForTheWin(Game& game) {
    for (int i = 0; i < 30 && !game.State()["views"]["win"].get<bool>(); ++i) game.Send("wait 0.1");
    if (!game.State()["views"]["win"].get<bool>()) {
      ADD_FAILURE() << "the recorded solution did not win: " << game.State()["level"].dump();
      return false;
    }
    return true;
  }

  TempDir data_;
};

TEST_F(CrashTest, AKillDuringTheSavesLeavesTheOldValuesOrTheNew) {
  const std::string dir = data_.path();
  const std::string log = dir + "/stderr.log";
  int count = 0, noJoinInCirc = 0;
  {
    Game game(dir);
    ASSERT_TRUE(Ok(game.Send("step 1")));
    count = game.State()["level"]["count"];
    noJoinInCirc = game.Inspect("MapManager")["fields"]["MapManager"]["noJoinInCirc"];
    EXPECT_EQ(game.Quit(), 0);
  }
  ASSERT_GT(count, 0);
  const auto next = [&](Pair p) { return Pair{p.first + 1 < count ? p.first + 1 : noJoinInCirc, p.second + 1}; };

  std::mt19937 random(20261224);
  // How long the waits around each save take to run: the longest of the
  // last three rounds played through without a kill (every tenth), so the
  // windows follow the machine's load (the fsyncs slow down on a busy disk)
  // and a passing stall does not stretch them for good.
  struct Window {
    std::deque<double> measured;
    double seconds = 0;
    void Add(double s) {
      measured.push_back(s);
      if (measured.size() > 3) measured.pop_front();
      seconds = *std::max_element(measured.begin(), measured.end());
    }
  } stars, pair;
  int kills = 0, before = 0, after = 0, starsBefore = 0, starsAfter = 0, midWrite = 0;
  Pair stored = StoredPair(dir);
  for (int round = 0; kills < Kills() && !HasFailure(); ++round) {
    // Odd rounds kill around the stars' save, even ones around the pair's.
    const bool starsRound = round % 2 == 1;
    const int map = stored.first < 0 ? 0 : stored.first;
    if (starsRound) LowerStars(dir, map);
    std::ofstream(log, std::ios::trunc).close();
    Game game(dir);
    ASSERT_TRUE(Ok(game.Send("wait 3.1")) && Ok(game.Send("tap StartPanel/btn_ClickStart")) &&
                Ok(game.Send("wait 1.1")))
        << "the game did not start";
    const Pair old{game.State()["prefs"].value("Map", 0), game.State()["prefs"].value("Level", 0)};
    ASSERT_EQ(old, stored.first < 0 ? Pair(0, 0) : stored) << "the game did not continue from the stored pair";
    const int oldStars = game.State()["progress"].value("Stars" + std::to_string(map), 0);
    if (!PlaySolution(game)) break;
    const bool measure = round % 10 == 0 || round % 10 == 1;
    Window& window = starsRound ? stars : pair;

    // The win view stores the stars 0.9 s after the last landing; the
    // next-level button stores the pair 0.2 s of game time after its tap.
    // The kill comes at a random moment from before that frame to after it.
    if (!starsRound) {
      if (!WaitForTheWin(game)) break;
      ASSERT_TRUE(Ok(game.Send("tap btn_NextLevel")));
    }
    const std::string wait = starsRound ? "wait 1.2" : "wait 0.3";
    const auto start = std::chrono::steady_clock::now();
    if (measure) {
      ASSERT_TRUE(Ok(game.Send(wait)));
      window.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (starsRound) {
        ASSERT_TRUE(Ok(game.Send("tap btn_Replays1")));  // the level stays for the next round
      }
      ASSERT_TRUE(Ok(game.Send("wait 0.3")));
      EXPECT_EQ(game.Quit(), 0);
      stored = StoredPair(dir);
      ASSERT_EQ(stored, starsRound ? old : next(old));
      if (starsRound) {
        ASSERT_EQ(StoredProgress(dir).value("Stars" + std::to_string(map), 0), 3);
      }
      continue;
    }
    ASSERT_TRUE(game.Write(wait));
    const double delay = std::uniform_real_distribution<double>(0.0, 1.3 * window.seconds)(random);
    std::this_thread::sleep_until(start + std::chrono::duration<double>(delay));
    game.Kill();
    ++kills;
    midWrite += LeftTempFiles(dir) ? 1 : 0;

    stored = StoredPair(dir);
    const json progress = StoredProgress(dir);
    ASSERT_TRUE(progress.is_object()) << "kill " << kills << ": progress.json unreadable\n"
                                      << ReadText(dir + "/progress.json");
    const int nowStars = progress.value("Stars" + std::to_string(map), 0);
    const Pair expectedAfter = starsRound ? old : next(old);
    ASSERT_TRUE(stored == old || stored == expectedAfter)
        << "kill " << kills << " after " << delay << " s of " << window.seconds << ": stored (" << stored.first
        << ", " << stored.second << "), expected (" << old.first << ", " << old.second << ") or ("
        << expectedAfter.first << ", " << expectedAfter.second << ")\n"
        << ReadText(dir + "/settings.json");
    ASSERT_TRUE(nowStars == oldStars || nowStars == 3)
        << "kill " << kills << ": Stars" << map << " " << nowStars << ", expected " << oldStars << " or 3";
    if (starsRound)
      (nowStars == oldStars ? starsBefore : starsAfter) += 1;
    else
      (stored == old ? before : after) += 1;
    const std::string err = ReadText(log);
    EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(err.find("missing"), std::string::npos) << err;
  }
  EXPECT_EQ(kills, Kills());
  // Both sides of each save were hit, so the kills did land around them.
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
  EXPECT_GT(starsBefore, 0);
  EXPECT_GT(starsAfter, 0);
  std::printf(
      "%d kills: around the next level's save (%.1f ms window) %d left the pair from before the win, %d the "
      "pair after it; around the win's stars (%.1f ms window) %d left the stars from before, %d the new; %d "
      "came in the middle of a write (a temp file left behind)\n",
      kills, 1300 * pair.seconds, before, after, 1300 * stars.seconds, starsBefore, starsAfter, midWrite);
}

}  // namespace
