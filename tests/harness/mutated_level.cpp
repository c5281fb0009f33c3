// The solver and the checker on a mutated one-level play list: each case
// copies the content with one level alone in the play list (from its seed,
// a shipped level or one of the solver's hard fixtures), changes one to three
// values of it (a weight, a bound or an amount made extreme, a move of its
// recorded solution swapped, a prop copied many times over, a key removed
// ...), and runs `tare --solve` and `tare --check` on it; one case in
// --check-every also runs `tare --solve --json` twice and compares the two.
//
// Sound behaviour: both end in time (the solver's budgets bound its time and
// memory, and the checker refuses a level past the props it proves) with 0
// or 1 (2 for content that does not load), say nothing on a sanitizer's
// behalf, and the solver answers the same twice. A failing case keeps its
// level as mutated_level-SEED.json, with a line saying what was changed.
// With TARE_HARNESS_TIMES set, each case's tools say how long they took.
//
// Usage: see tests/harness/Harness.h.

#include <string>
#include <vector>

#include "tests/harness/Harness.h"

namespace tare::harness {
namespace {

using e2e::TempDir;
namespace fs = std::filesystem;

// A tool is stopped as hung after this much CPU time of its own.
constexpr int kToolSeconds = 120;

// A prop of the level copied many times over: past the props the checker
// proves, or many interchangeable ones for the solver to merge.
std::string Crowd(Mutator& m, json& level) {
  json& children = level["objects"][0]["children"];
  if (!children.is_array() || children.empty()) return "no prop to copy";
  const json prop = children[size_t(m.Int(0, int(children.size()) - 1))];
  const int copies = m.Int(0, 1) == 0 ? m.Int(2, 12) : m.Int(60, 100);
  for (int i = 0; i < copies; ++i) children.push_back(prop);
  return "a prop copied " + std::to_string(copies) + " times";
}

// The content with `level` alone in the play list, and no other level file.
void OneLevelList(const std::string& content, const std::string& level) {
  json scene = json::parse(ReadAll(content + "/scene.json"));
  std::function<void(json&)> walk = [&](json& j) {
    if (j.is_object() && j.contains("maps")) {
      j["maps"] = json::array({"@" + level});
      j["noJoinInCirc"] = 0;
    }
    // One chapter, of that level: the others name levels no longer there.
    if (j.is_object() && j.contains("chapters") && j["chapters"].is_array() && !j["chapters"].empty()) {
      json first = j["chapters"][0];
      first["from"] = "@" + level;
      first.erase("stars");
      j["chapters"] = json::array({first});
    }
    if (j.is_structured())
      for (json& v : j) walk(v);
  };
  walk(scene);
  std::ofstream(content + "/scene.json") << scene.dump(1);
  for (const auto& e : fs::directory_iterator(content + "/levels"))
    if ("levels/" + e.path().filename().string() != level) fs::remove(e.path());
  fs::remove(content + "/design_allow.json");
}

// What went wrong with the tools on the level, or empty.
std::string Judge(const std::string& content, bool twice) {
  std::string out;
  const std::string log = content + "/../tool.log";
  for (const char* tool : {"--solve", "--check"}) {
    const auto started = std::chrono::steady_clock::now();
    const int code = RunTare({tool, content}, log, kToolSeconds, &out);
    if (std::getenv("TARE_HARNESS_TIMES"))
      std::fprintf(stderr, "  %s: %.1f s\n", tool,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (code == -1)
      return std::string("tare ") + tool + " did not end within " + std::to_string(kToolSeconds) +
             " s of its CPU time";
    if (code < -1) return std::string("tare ") + tool + " died of signal " + std::to_string(-2 - code);
    if (code > 2) return std::string("tare ") + tool + " exited " + std::to_string(code);
    if (SanitizerReported(out)) return std::string("tare ") + tool + " reported:\n" + out.substr(0, 4000);
  }
  if (!twice) return {};
  std::string first, second;
  RunTare({"--solve", content, "--json"}, log, kToolSeconds, &first);
  RunTare({"--solve", content, "--json"}, log, kToolSeconds, &second);
  // The last line is the time taken; everything before it must agree.
  const auto report = [](const std::string& s) { return s.substr(0, s.rfind("tare --solve:")); };
  if (report(first) != report(second)) return "tare --solve answered differently twice";
  return {};
}

// A copy of the content in `content` with the level file `from` alone in
// its play list; the level's path in it.
std::string OneLevelContent(const std::string& from, const std::string& content) {
  fs::copy(std::string(TARE_SOURCE_DIR) + "/content", content, fs::copy_options::recursive);
  const std::string level = "levels/" + fs::path(from).filename().string();
  fs::copy_file(from, content + "/" + level, fs::copy_options::overwrite_existing);
  OneLevelList(content, level);
  return level;
}

// A one-level content that does not load even unchanged would make every
// case pass without testing anything: what the solver said of it, or empty.
std::string UnchangedDoesNotLoad(const std::string& from) {
  TempDir work;
  const std::string content = work.path() + "/content";
  OneLevelContent(from, content);
  std::string out;
  const int code = RunTare({"--solve", content}, content + "/../tool.log", kToolSeconds, &out);
  return code == 0 || code == 1 ? std::string() : out.substr(0, 2000);
}

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: tare_mutated_level [--seconds N | --cases N] [--seed N] [--artifacts DIR] "
                 "[--check-every N]\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> levels;
  for (const auto& e : fs::directory_iterator(std::string(TARE_SOURCE_DIR) + "/content/levels"))
    levels.push_back(e.path().string());
  for (const auto& e : fs::directory_iterator(std::string(TARE_SOURCE_DIR) + "/tests/fixtures/solver"))
    levels.push_back(e.path().string());
  std::sort(levels.begin(), levels.end());
  if (const std::string why = UnchangedDoesNotLoad(levels.front()); !why.empty()) {
    std::fprintf(stderr, "mutated level: the one-level content does not load unchanged (%s):\n%s\n",
                 levels.front().c_str(), why.c_str());
    return 1;
  }
  const Deadline deadline(options);
  int cases = 0;
  for (unsigned seed = options.seed; !deadline.over(cases); ++seed, ++cases) {
    Mutator m(seed);
    const std::string from = levels[size_t(m.Int(0, int(levels.size()) - 1))];
    TempDir work;
    if (work.path().empty()) {
      std::fprintf(stderr, "tare_mutated_level: no work folder could be made in the temp folder\n");
      return 2;
    }
    const std::string content = work.path() + "/content";
    const std::string level = OneLevelContent(from, content);
    json doc = json::parse(ReadAll(content + "/" + level));
    std::string changes;
    for (int n = m.Int(1, 3); n > 0; --n)
      changes += (m.Int(0, 7) == 0 ? Crowd(m, doc) : m.Mutate(doc)) + "\n";
    const std::string text = doc.dump(1);
    std::ofstream(content + "/" + level) << text;
    const bool twice = options.checkEvery > 0 && cases % options.checkEvery == 0;
    const auto started = std::chrono::steady_clock::now();
    const std::string failure = Judge(content, twice);
    if (std::getenv("TARE_HARNESS_TIMES"))
      std::fprintf(stderr, "case %u %s: %.1f s; %s", seed, level.c_str(),
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                   changes.c_str());
    if (failure.empty()) continue;
    const std::string kept = KeepArtifact(options, "mutated_level-" + std::to_string(seed) + ".json",
                                          "// " + level + ":\n// " + changes + "\n" + text);
    std::fprintf(stderr, "mutated level %u FAILED (%s):\n%s\n%s\n  kept: %s\n", seed, level.c_str(),
                 changes.c_str(), failure.c_str(), kept.c_str());
    return 1;
  }
  std::printf("mutated level: %d cases from seed %u: the solver and the checker ended soundly on each\n",
              cases, options.seed);
  return 0;
}

}  // namespace
}  // namespace tare::harness

int main(int argc, char** argv) {
  return tare::harness::Main(argc, argv);
}
