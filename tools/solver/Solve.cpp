/*
 * Runs the solver over a content folder from the command line. RunSolve loads the scene into a
 * World, steps it one frame so that the levels exist, and collects targets either from one level
 * file or from the MapManager's list. SolveLevels then searches them and the report goes to
 * stdout, while errors and the timing go to stderr so that JSON output stays parseable. The
 * targets hold plain pointers to objects of the World, which therefore has to outlive the search
 * and the report.
 */
#include "tools/solver/Solve.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/core/MapManager.h"
#include "game/solver/Analysis.h"
#include "game/solver/Explorer.h"
#include "tools/solver/SolverReport.h"

namespace tare {

namespace {

using nlohmann::json;

struct SolveOptions {
  std::string dir = DefaultContentDir();  // the content the game plays
  std::string level;                      // one level file instead of the play list
  bool json = false;
};

bool Parse(int argc, char** argv, SolveOptions* out, std::string* error) {
  // Options are gathered in a local and copied at the end, so a failed parse leaves `*out`
  // untouched.
  SolveOptions o;
  bool dirGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--solve") continue;
    if (a == "--json") {
      o.json = true;
    } else if (a == "--level") {
      if (i + 1 >= argc) {
        *error = "--level needs a level file";
        return false;
      }
      // Advancing `i` consumes the value, which would otherwise be read as DIR on the next round.
      o.level = argv[++i];
    } else if (!a.empty() && a[0] != '-' && !dirGiven) {
      // The first bare word is the folder; a second one falls through to the unknown-argument
      // error.
      o.dir = a;
      dirGiven = true;
    } else {
      *error = "unknown argument '" + a + "' (usage: tare --solve [DIR] [--level FILE] [--json])";
      return false;
    }
  }
  *out = o;
  return true;
}

// The template files in play order, as the scene's level list names them.
std::vector<std::string> PlayList(ContentLoader& loader, const std::string& scene) {
  std::vector<std::string> files;
  json doc;
  // An unreadable scene gives an empty list, and RunSolve then reports the levels with empty file
  // names.
  if (!loader.ReadJson(scene, &doc) || !doc.contains("objects")) return files;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const json&)> walk = [&](const json& o) {
    if (!o.is_object()) return;
    // An entry that is not an "@" reference still adds an empty string, which keeps the positions
    // in step with MapManager's `maps`. "@levels/a.json" is stored as "levels/a.json".
    for (const json& c : o.value("components", json::array()))
      if (c.is_object() && c.value("type", "") == "MapManager")
        for (const json& m : c.value("maps", json::array()))
          files.push_back(m.is_string() && !m.get<std::string>().empty() && m.get<std::string>()[0] == '@'
                              ? m.get<std::string>().substr(1)
                              : std::string());
    for (const json& child : o.value("children", json::array())) walk(child);
  };
  for (const json& o : doc["objects"]) walk(o);
  return files;
}

// A level file as the loader names it: relative to the content folder.
std::string RelativeToContent(const std::string& dir, const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A path that exists under the content folder wins over the same path taken from the working
  // directory.
  if (fs::exists(fs::path(dir) / file, ec)) return file;
  // With dir "content", the file "content/levels/a.json" becomes "levels/a.json". A file outside
  // the folder comes out starting with "..", which RunSolve refuses.
  const fs::path rel = fs::relative(fs::absolute(file, ec), fs::absolute(dir, ec), ec);
  return ec ? file : rel.generic_string();
}

}  // namespace

bool WantsSolve(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--solve") return true;
  return false;
}

int RunSolve(int argc, char** argv) {
  SolveOptions options;
  std::string error;
  if (!Parse(argc, argv, &options, &error)) {
    std::fprintf(stderr, "tare --solve: %s\n", error.c_str());
    return 2;
  }
  // Checked before loading, so that a mistyped folder gets this message instead of a list of load
  // errors.
  struct stat st {};
  if (::stat(options.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "tare --solve: '%s' is not a folder\n", options.dir.c_str());
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  const GameHooks hooks = MakeGameHooks();
  hooks.registerComponents(registry);
  World world;
  ContentLoader loader(world, registry, options.dir);
  if (!loader.LoadScene(hooks.sceneFile)) {
    for (const ContentError& e : loader.errors()) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    std::fprintf(stderr, "tare --solve: the scene does not load; run `tare --check %s`\n",
                 options.dir.c_str());
    return 2;
  }
  world.Frame(0.01);  // the game's start-up: managers register, the first level is built
  std::vector<SolveTarget> targets;
  if (!options.level.empty()) {
    const std::string file = RelativeToContent(options.dir, options.level);
    // rfind with position 0 is a prefix test: it matches only names that begin with "..".
    if (file.rfind("..", 0) == 0) {
      std::fprintf(
          stderr,
          "tare --solve: --level wants a level file inside '%s' (its prefabs are found there), not '%s'\n",
          options.dir.c_str(), options.level.c_str());
      return 2;
    }
    Object* root = loader.LoadTemplate(file);
    if (!root) {
      for (const ContentError& e : loader.errors()) std::fprintf(stderr, "%s\n", e.ToString().c_str());
      return 2;
    }
    // Number 0 marks a level outside the play list.
    targets.push_back({0, file, root});
  } else if (MapManager* maps = MapManager::Instance(world).get()) {
    // Names and maps are paired by index. A null map is skipped without closing the gap: if the
    // second of three is null, the others keep the numbers 1 and 3. A map without a matching name
    // gets an empty one.
    const std::vector<std::string> files = PlayList(loader, hooks.sceneFile);
    for (size_t i = 0; i < maps->maps.size(); ++i)
      if (Map* m = maps->maps[i].get())
        targets.push_back(
            {static_cast<int>(i + 1), i < files.size() ? files[i] : std::string(), &m->object()});
  }
  const std::vector<LevelResult> results = SolveLevels(world, targets);
  // ReportText ends its own lines, whereas dump does not, hence the added newline.
  std::fputs((options.json ? ReportJson(results).dump(1) + "\n" : ReportText(results)).c_str(), stdout);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "tare --solve: %zu level%s in %.1f s\n", results.size(),
               results.size() == 1 ? "" : "s", seconds);
  // Only `solvable` counts here; a search that stopped at its budget does not by itself change the
  // exit code.
  for (const LevelResult& r : results)
    if (!r.analysis.solvable) return 1;
  return 0;
}

}  // namespace tare
