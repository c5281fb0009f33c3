// libFuzzer harness: the stores' loader, for the settings and the progress.
// Any bytes as the store's file (and as its backup) must load without a
// crash, within the bounds, and what a game then writes must read back
// exactly, without a word about damage.
//
// The first byte picks the case: bit 0..1 the file alone, the backup alone
// (the file missing), or both from the two halves of the rest; bit 2 the
// store (settings.json or progress.json).

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/Storage.h"

namespace {

std::string& Dir() {
  static std::string dir;
  return dir;
}

void Clear(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") ::unlink((dir + "/" + name).c_str());
  }
  ::closedir(d);
}

// The game's stored keys: the settings' two, the progress' two families.
const std::vector<std::string> kSettingsKeys = {"Map", "Level"};
const std::vector<std::string> kProgressKeys = {"Stars*", "Taught_*"};

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void Settings(const std::string& dir) {
  std::map<std::string, int32_t> written;
  {
    tare::FileSettings s(dir, kSettingsKeys);
    if (s.All().size() > tare::StoredSettings::kMaxKeys) std::abort();
    tare::StoreBatch batch(s);
    s.SetInt("Level", s.GetInt("Level") + (s.GetInt("Level") < 1000 ? 1 : -1));
    s.SetInt("Map", 3);
    written = s.All();
    if (!s.persistent()) return;
  }
  tare::FileSettings again(dir, kSettingsKeys);
  if (again.All() != written) std::abort();
}

void Progress(const std::string& dir) {
  nlohmann::json written;
  {
    tare::FileProgress p(std::make_shared<tare::DataFolder>(dir), kProgressKeys);
    if (p.Keys().size() > tare::Progress::kMaxKeys || p.bytes() > tare::Progress::kMaxBytes) std::abort();
    tare::StoreBatch batch(p);
    p.SetInt("Stars3", p.GetInt("Stars3") + 1);
    p.SetText("language", p.GetText("language") + "x");
    p.SetDocument("daily/1", {{"moves", int(p.Keys().size())}});
    written = p.All();
    if (!p.persistent()) return;
  }
  tare::FileProgress again(std::make_shared<tare::DataFolder>(dir), kProgressKeys);
  if (again.All() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = std::string(base) + "/tare-fuzz-settings-XXXXXX";
  if (!::mkdtemp(tmpl.data())) std::abort();
  Dir() = tmpl;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string dir = Dir();
  Clear(dir);
  const bool progress = (data[0] & 4) != 0;
  const std::string file = dir + (progress ? "/progress.json" : "/settings.json");
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] & 3) {
    case 0:
      Put(file, rest);
      break;
    case 1:
      Put(file + ".bak", rest);
      break;
    default:
      Put(file, rest.substr(0, rest.size() / 2));
      Put(file + ".bak", rest.substr(rest.size() / 2));
      break;
  }
  // Messages about damaged input are expected; they go to stderr.
  if (progress)
    Progress(dir);
  else
    Settings(dir);
  return 0;
}
