// Random driver command streams against the live game (`tare --headless
// --driver --no-gl`): presses, moves, releases and cancels anywhere (off the
// screen too), drags and taps between every object of the scene and the
// level (hidden ones and ambiguous names included), keys (the screenshot
// key that stops time among them), steps and waits, inspects, states, and
// lines that are not commands at all. Each stream starts a game on a data
// folder of its own, on a level picked at random.
//
// Every line must get exactly one JSON answer with "ok", in time; frame and
// time never go back; every position in a state is finite; the stored
// settings hold "Map" and "Level" only. At the end the game must quit with
// 0, with no sanitizer report, and both stores must read back. A failing
// stream is kept as driver_stream-SEED.txt: `tare --headless --driver
// --no-gl --map N < FILE` replays it (the first line says N).
//
// Usage: see tests/harness/Harness.h.

#include <cmath>
#include <csignal>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/Harness.h"

namespace tare::harness {
namespace {

using e2e::Game;
using e2e::json;
using e2e::TempDir;

constexpr int kLinesPerStream = 400;

// Every object name of the scene, with its parent's name in front too
// ("StartPanel/btn_ClickStart"), and the driver's alias.
std::vector<std::string> SceneNames() {
  const json scene =
      json::parse(ReadAll(std::string(TARE_SOURCE_DIR) + "/content/scene.json"), nullptr, false);
  std::set<std::string> names = {"scale"};
  std::function<void(const json&, const std::string&)> walk = [&](const json& objects,
                                                                  const std::string& parent) {
    if (!objects.is_array()) return;
    for (const json& o : objects) {
      const std::string name = o.value("name", "");
      if (name.empty()) continue;
      names.insert(name);
      if (!parent.empty()) names.insert(parent + "/" + name);
      walk(o.value("children", json::array()), name);
    }
  };
  walk(scene.value("objects", json::array()), "");
  return {names.begin(), names.end()};
}

class Stream {
 public:
  Stream(unsigned seed, const std::vector<std::string>& sceneNames) : random_(seed), names_(sceneNames) {}

  // One random line; the level's props are among the names once a state told them.
  std::string Next() {
    const int pick = Int(0, 99);
    if (pick < 14) return Pointer("press");
    if (pick < 30) return Pointer("move");
    if (pick < 36) return "release";
    if (pick < 39) return "cancel";
    if (pick < 49) return "drag " + Quoted(Name()) + " " + Quoted(Name()) + " " + Fixed(Real(0, 0.6));
    if (pick < 63) return "tap " + Quoted(Name());
    if (pick < 67)
      return "key " + Pick<std::string>({"M", "M", "Escape", "A", "Space", "F1"}) + " " +
             Pick<std::string>({"down", "up"});
    if (pick < 77) return "step " + std::to_string(Int(0, 40));
    if (pick < 85) return "wait " + Fixed(Real(0, 2.5));
    if (pick < 89) return "inspect " + Quoted(Name());
    if (pick < 96) return "state";
    return Garbage();
  }

  void Learn(const json& state) {
    if (!state.contains("props") || !state["props"].is_array()) return;
    for (const json& p : state["props"])
      if (p.contains("path") && p["path"].is_string()) props_.insert(p["path"].get<std::string>());
  }

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

 private:
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
  template <class T>
  T Pick(std::initializer_list<T> from) {
    return *(from.begin() + Int(0, int(from.size()) - 1));
  }
  static std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
  }
  std::string Pointer(const std::string& what) {
    // Mostly on the screen, sometimes far off it.
    const bool off = Int(0, 9) == 0;
    const double x = off ? Real(-5000, 6000) : Real(0, 1080), y = off ? Real(-5000, 7000) : Real(0, 1920);
    return what + " " + Fixed(x) + " " + Fixed(y);
  }
  std::string Name() {
    if (!props_.empty() && Int(0, 2) == 0) {
      auto it = props_.begin();
      std::advance(it, Int(0, int(props_.size()) - 1));
      return *it;
    }
    return names_[size_t(Int(0, int(names_.size()) - 1))];
  }
  static std::string Quoted(const std::string& name) {
    return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
  }
  std::string Garbage() {
    static const char* kLines[] = {"fly",         "step -1",    "wait nan",       "tap",
                                   "drag a",      "press 1",    "key M sideways", "\"open",
                                   "state state", "screenshot", "inspect \"\"",   "step 1e9"};
    std::string line = kLines[Int(0, int(std::size(kLines)) - 1)];
    if (Int(0, 3) == 0) line += char(Int(1, 255));
    return line;
  }

  std::mt19937 random_;
  const std::vector<std::string>& names_;
  std::set<std::string> props_;
};

bool Finite(const json& j) {
  if (j.is_number()) return std::isfinite(j.get<double>());
  if (j.is_structured())
    for (const json& v : j)
      if (!Finite(v)) return false;
  return true;
}

// What is wrong with one answer, or empty.
std::string Judge(const std::string& line, const json& answer, double* time, uint64_t* frame) {
  if (!Answered(answer) || !answer["ok"].is_boolean())
    return "no JSON answer with \"ok\" to '" + line + "': " + answer.dump();
  if (answer.contains("time") && answer["time"].is_number()) {
    if (answer["time"].get<double>() < *time) return "time went back at '" + line + "'";
    *time = answer["time"].get<double>();
  }
  if (answer.contains("frame") && answer["frame"].is_number_unsigned()) {
    if (answer["frame"].get<uint64_t>() < *frame) return "the frame count went back at '" + line + "'";
    *frame = answer["frame"].get<uint64_t>();
  }
  if (!Finite(answer)) return "a number that is not finite in the answer to '" + line + "'";
  if (answer.contains("prefs"))
    for (const auto& [key, value] : answer["prefs"].items())
      if (key != "Map" && key != "Level") return "the settings hold \"" + key + "\"";
  return {};
}

// What is wrong with the stores a game left in `dir`, or empty. The game
// writes the settings at its start (the level it was started on), so they
// must be there; the progress store only once something was kept. The
// game's own words on its stores come with the verdict: a write the system
// refused (a full disk) is told there, and is no fault of the game's.
std::string StoresProblem(const std::string& dir, const std::string& err) {
  std::string told;
  for (size_t at = err.find("tare: "); at != std::string::npos; at = err.find("tare: ", at + 1)) {
    const std::string line = err.substr(at, err.find('\n', at) - at);
    if (line.find("stored") != std::string::npos || line.find("progress") != std::string::npos ||
        line.find("data folder") != std::string::npos)
      told += "\n  " + line;
  }
  const std::string because = told.empty() ? " (the game said nothing of its stores)" : "; the game said:" + told;
  const struct {
    const char* name;
    bool required;
  } stores[] = {{"settings.json", true}, {"progress.json", false}};
  for (const auto& store : stores) {
    const std::string path = dir + "/" + store.name;
    if (!std::filesystem::exists(path)) {
      if (store.required) return std::string(store.name) + " is missing" + because;
      continue;
    }
    const std::string text = ReadAll(path);
    if (!json::parse(text, nullptr, false).is_object())
      return std::string(store.name) + " does not read back: " + text.substr(0, 200) + because;
  }
  if (err.find("damaged") != std::string::npos) return "a store was damaged:\n" + err;
  return {};
}

// One stream against one game; the failure, or empty. *script gets what was sent.
std::string RunStream(unsigned seed, const std::vector<std::string>& names, std::string* script) {
  Stream stream(seed, names);
  TempDir data;
  if (data.path().empty()) return "no data folder could be made in the temp folder";
  const int map = stream.Int(0, 40);
  *script = "# tare --headless --driver --no-gl --map " + std::to_string(map) + "\n";
  std::string failure;
  double time = 0;
  uint64_t frame = 0;
  {
    Game game(data.path(), {"--map", std::to_string(map), "--mute"});
    if (!game.running()) return "the game did not start";
    for (int i = 0; i < kLinesPerStream && failure.empty(); ++i) {
      const std::string line = i == 0 ? "state" : stream.Next();
      *script += line + "\n";
      const json answer = game.Send(line);
      failure = Judge(line, answer, &time, &frame);
      if (line == "state") stream.Learn(answer);
    }
    if (failure.empty()) {
      *script += "quit\n";
      const json bye = game.Send("quit");
      if (!e2e::Ok(bye)) failure = "quit answered " + bye.dump();
    }
  }
  const std::string err = ReadAll(data.path() + "/stderr.log");
  if (failure.empty() && SanitizerReported(err)) failure = "the game reported:\n" + err.substr(0, 4000);
  if (failure.empty()) failure = StoresProblem(data.path(), err);
  return failure;
}

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: tare_driver_stream [--seconds N | --cases N] [--seed N] [--artifacts DIR]\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> names = SceneNames();
  const Deadline deadline(options);
  int streams = 0;
  for (unsigned seed = options.seed; !deadline.over(streams); ++seed, ++streams) {
    std::string script;
    const std::string failure = RunStream(seed, names, &script);
    if (failure.empty()) continue;
    const std::string kept = KeepArtifact(options, "driver_stream-" + std::to_string(seed) + ".txt", script);
    std::fprintf(stderr, "driver stream %u FAILED: %s\n  the stream: %s\n", seed, failure.c_str(),
                 kept.c_str());
    return 1;
  }
  std::printf("driver streams: %d of %d lines each from seed %u, every line answered, nothing lost\n",
              streams, kLinesPerStream, options.seed);
  return 0;
}

}  // namespace
}  // namespace tare::harness

int main(int argc, char** argv) {
  return tare::harness::Main(argc, argv);
}
