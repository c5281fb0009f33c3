// libFuzzer harness: the content loader. Any bytes as a scene or template
// file (next to the game's prefabs and levels and the loader's fixtures) must
// load or be refused with errors, without a crash; a scene that loads runs
// two frames and every component's fields are written out as `inspect` does.
//
// The first byte picks a scene or a template.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "tests/support/ContentFixture.h"

namespace {

std::string& Root() {
  static std::string root;
  return root;
}

tare::ComponentRegistry& Registry() {
  static tare::ComponentRegistry registry;
  return registry;
}

// Links every file of `from` into `to`.
void LinkFiles(const std::string& from, const std::string& to) {
  ::mkdir(to.c_str(), 0755);
  DIR* d = ::opendir(from.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
      ::symlink((from + "/" + name).c_str(), (to + "/" + name).c_str());
  }
  ::closedir(d);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = std::string(base) + "/tare-fuzz-content-XXXXXX";
  if (!::mkdtemp(tmpl.data())) std::abort();
  Root() = tmpl;
  const std::string source = TARE_SOURCE_DIR;
  for (const char* sub : {"prefabs", "levels"}) {
    LinkFiles(source + "/content/" + sub, tmpl + "/" + sub);
    LinkFiles(source + "/tests/fixtures/content/" + sub, tmpl + "/" + sub);
  }
  LinkFiles(source + "/tests/fixtures/content/errors", tmpl + "/errors");
  tare::RegisterEngineComponents(Registry());
  tare::test::RegisterFixtureComponents(Registry());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file = Root() + "/fuzz.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data) + 1, std::streamsize(size - 1));
  tare::World world;
  tare::ContentLoader loader(world, Registry(), Root());
  const bool scene = data[0] & 1;
  const bool loaded = scene ? loader.LoadScene("fuzz.json") : loader.LoadTemplate("fuzz.json") != nullptr;
  for (const tare::ContentError& e : loader.errors())
    if (e.ToString().empty()) std::abort();
  if (!loaded) return 0;
  if (scene) {
    world.Frame(0.01);
    world.Frame(0.01);
  }
  std::string error;
  std::function<void(tare::Object&)> visit = [&](tare::Object& o) {
    for (auto& c : o.components()) (void)tare::DumpFields(*c).dump();
    if (auto* mesh = o.Get<tare::MeshRenderer>()) (void)tare::ValidateMeshDescription(mesh->mesh, &error);
    for (tare::Object* child : o.children()) visit(*child);
  };
  for (tare::Object* root : world.roots()) visit(*root);
  for (tare::Object* root : world.templateRoots()) visit(*root);
  return 0;
}
