// The game booting a mutated scene or prefab and playing its recorded
// solution: each case copies the content, changes one to three values of
// scene.json or of one prefab (a number made extreme, negative or huge, a
// text emptied or swapped, a flag flipped, an array emptied or cut, a key
// removed or added, a value of another type, a FIFO or a link to /dev/zero
// in place of the file), then starts the game on a level that uses what was
// changed and plays the level's recorded solution through the driver; one
// case in --check-every also checks the content with `tare --check` (which
// plays every level: the slow part, most of a minute under the sanitizers).
//
// Sound behaviour: the game either refuses to start with content errors
// (exit 1, every error naming a file) or plays, answering every line with
// one JSON answer in time, and quits with 0; `--check` ends, with 0 or 1;
// nothing crashes, hangs or shows a sanitizer report. A failing case keeps
// its changed file as mutated_content-SEED-NAME.json, with a line saying
// what was changed.
//
// Usage: see tests/harness/Harness.h.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/harness/Harness.h"

namespace tare::harness {
namespace {

using e2e::Game;
using e2e::json;
using e2e::TempDir;
namespace fs = std::filesystem;

// `tare --check` is stopped as hung after this much CPU time of its own
// (about 3 s is usual; most of a minute under the sanitizers).
constexpr int kCheckCpuSeconds = 60;

// The level files that name `file` ("prefabs/water.json"); every level for the scene.
std::vector<int> LevelsUsing(const std::string& content, const std::string& file, const json& maps) {
  std::vector<int> out;
  for (size_t i = 0; i < maps.size(); ++i) {
    const std::string level = maps[i].get<std::string>().substr(1);  // "@levels/x.json"
    if (file == "scene.json" || ReadAll(content + "/" + level).find(file) != std::string::npos)
      out.push_back(int(i));
  }
  return out;
}

// Runs `tare --check DIR` within its bounds: its exit code, -1 when it did
// not end within them, -2 - signal when it died.
int RunCheck(const std::string& dir, std::string* err) {
  return RunTare({"--check", dir}, dir + "/../check.log", kCheckCpuSeconds, err);
}

// Plays the level's recorded solution; the failure, or empty.
std::string Play(Game& game) {
  for (const char* line :
       {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 1.1", "tap MainPanel/btn_ClickStart"})
    if (!Answered(game.Send(line))) return std::string("no answer to '") + line + "'";
  const json state = game.Send("state");
  if (!Answered(state)) return "no answer to 'state'";
  const json solution = state.value("level", json::object()).value("solution", json::array());
  for (const json& move : solution) {
    if (!move.is_array() || move.size() < 2 || !move[0].is_string() || !move[1].is_string()) continue;
    if (move.size() > 2 && !Answered(game.Send("wait " + move[2].dump()))) return "no answer to a wait";
    const std::string line =
        "drag \"" + move[0].get<std::string>() + "\" \"" + move[1].get<std::string>() + "\"";
    if (!Answered(game.Send(line))) return "no answer to '" + line + "'";
  }
  for (const char* line : {"wait 3", "state", "tap btn_NextLevel", "wait 0.5", "state"})
    if (!Answered(game.Send(line))) return std::string("no answer to '") + line + "'";
  const json bye = game.Send("quit");
  return e2e::Ok(bye) ? std::string() : "quit answered " + bye.dump();
}

struct Case {
  std::string file;     // relative to the content folder
  std::string changes;  // what was changed, one per line
  std::string text;     // the changed file ("" for a FIFO or a link)
};

// What went wrong with the game on the changed content, or empty;
// *refused tells whether the game refused to start.
std::string Judge(const std::string& content, int map, bool check, bool* refusedOut) {
  TempDir data;
  if (data.path().empty()) return "no data folder could be made in the temp folder";
  std::string failure;
  bool refused = false;
  {
    Game game(data.path(), {"--content", content, "--map", std::to_string(map), "--mute"});
    if (!game.running()) return "the game did not start";
    const json first = game.Send("step 1");
    refused = !Answered(first);  // exited: content errors at boot
    if (!refused) failure = Play(game);
  }
  *refusedOut = refused;
  const std::string err = ReadAll(data.path() + "/stderr.log");
  if (SanitizerReported(err)) return "the game reported:\n" + err.substr(0, 4000);
  if (refused && err.find("the game cannot start") == std::string::npos)
    return "the game ended without a word on its content:\n" + err.substr(0, 2000);
  if (!failure.empty()) return failure + "\n" + err.substr(0, 2000);
  if (!check) return {};
  std::string checkErr;
  const int code = RunCheck(content, &checkErr);
  if (code == -1)
    return "tare --check did not end within " + std::to_string(kCheckCpuSeconds) + " s of its CPU time";
  if ((code != 0 && code != 1) || SanitizerReported(checkErr))
    return "tare --check ended with " + std::to_string(code) + ":\n" + checkErr.substr(0, 4000);
  return {};
}

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: tare_mutated_content [--seconds N | --cases N] [--seed N] [--artifacts DIR] "
                 "[--check-every N]\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  TempDir work;
  if (work.path().empty()) {
    std::fprintf(stderr, "tare_mutated_content: no work folder could be made in the temp folder\n");
    return 2;
  }
  const std::string content = work.path() + "/content";
  fs::copy(std::string(TARE_SOURCE_DIR) + "/content", content, fs::copy_options::recursive);
  std::vector<std::string> files = {"scene.json"};
  for (const auto& e : fs::directory_iterator(content + "/prefabs"))
    if (e.path().extension() == ".json") files.push_back("prefabs/" + e.path().filename().string());
  const json scene = json::parse(ReadAll(content + "/scene.json"));
  json maps;
  std::function<void(const json&)> find = [&](const json& j) {
    if (j.is_object() && j.contains("maps")) maps = j["maps"];
    if (j.is_structured())
      for (const json& v : j) find(v);
  };
  find(scene);

  const Deadline deadline(options);
  int cases = 0, refusals = 0;
  for (unsigned seed = options.seed; !deadline.over(cases); ++seed, ++cases) {
    Mutator m(seed);
    Case c;
    c.file = files[size_t(m.Int(0, int(files.size()) - 1))];
    const std::string path = content + "/" + c.file;
    const std::string original = ReadAll(path);
    const std::vector<int> levels = LevelsUsing(content, c.file, maps);
    const int map = levels.empty() ? 0 : levels[size_t(m.Int(0, int(levels.size()) - 1))];
    fs::remove(path);
    const int kind = m.Int(0, 39);
    if (kind == 0) {
      ::mkfifo(path.c_str(), 0644);
      c.changes = "a FIFO in place of the file";
    } else if (kind == 1) {
      fs::create_symlink("/dev/zero", path);
      c.changes = "a link to /dev/zero in place of the file";
    } else {
      json doc = json::parse(original);
      for (int n = m.Int(1, 3); n > 0; --n) c.changes += m.Mutate(doc) + "\n";
      c.text = doc.dump(2);
      std::ofstream(path) << c.text;
    }
    bool refused = false;
    const bool check = options.checkEvery > 0 && cases % options.checkEvery == options.checkEvery - 1;
    const std::string failure = Judge(content, map, check, &refused);
    refusals += refused ? 1 : 0;
    fs::remove(path);
    std::ofstream(path) << original;
    if (failure.empty()) continue;
    std::string name = c.file;
    for (char& ch : name)
      if (ch == '/') ch = '-';
    const std::string kept = KeepArtifact(
        options, "mutated_content-" + std::to_string(seed) + "-" + name,
        "// " + c.file + ", level " + std::to_string(map) + ":\n// " + c.changes + "\n" + c.text);
    std::fprintf(stderr, "mutated content %u FAILED (%s, level %d):\n%s\n%s\n  kept: %s\n", seed,
                 c.file.c_str(), map, c.changes.c_str(), failure.c_str(), kept.c_str());
    return 1;
  }
  std::printf(
      "mutated content: %d cases from seed %u: %d refused at the start with their content errors, %d played "
      "through their recorded solution\n",
      cases, options.seed, refusals, cases - refusals);
  return 0;
}

}  // namespace
}  // namespace tare::harness

int main(int argc, char** argv) {
  return tare::harness::Main(argc, argv);
}
