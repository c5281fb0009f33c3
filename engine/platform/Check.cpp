#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"

namespace tare {

namespace {

// Every .json file under dir, relative to root, sorted. A link to a folder
// is not followed (a loop of links would never end); whatever a .json name
// is, the loader decides whether it can be read.
void ListJson(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
  const std::string dir = rel.empty() ? root : root + "/" + rel;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string relPath = rel.empty() ? name : rel + "/" + name;
    struct stat st {};
    if (::lstat((root + "/" + relPath).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      ListJson(root, relPath, out);
    else if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
      out.push_back(relPath);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
}

}  // namespace

int RunContentCheck(const std::string& contentDir, const GameHooks& hooks) {
  struct stat st {};
  if (::stat(contentDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "tare --check: '%s' is not a folder\n", contentDir.c_str());
    return 2;
  }
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  if (hooks.registerComponents) hooks.registerComponents(registry);
  World world;
  ContentLoader loader(world, registry, contentDir);
  std::vector<std::string> problems;
  const bool sceneOk = loader.LoadScene(hooks.sceneFile);
  // Files the scene does not reach still have to load.
  std::vector<std::string> files;
  ListJson(contentDir, "", files);
  for (const std::string& f : files) {
    // rfind with position 0 tests for a prefix.
    if (f == hooks.sceneFile || f.rfind("audio/", 0) == 0) continue;
    if (f.rfind("prefabs/", 0) == 0 || f.rfind("levels/", 0) == 0) loader.LoadTemplate(f);
  }
  for (const ContentError& e : loader.errors()) problems.push_back(e.ToString());
  // The game's check receives the world, so it runs only after the scene has loaded into it.
  if (sceneOk && hooks.check) hooks.check(world, loader, problems);
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (problems.empty()) {
    std::printf("content in %s holds: %zu files checked\n", contentDir.c_str(), files.size());
    return 0;
  }
  std::fprintf(stderr, "tare --check: %zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s",
               contentDir.c_str());
  return 1;
}

}  // namespace tare
