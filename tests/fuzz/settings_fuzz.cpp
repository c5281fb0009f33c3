// libFuzzer harness: the stored settings loader. Any bytes as settings.json
// (and as its backup) must load without a crash, within the bounds, and what
// a game then writes must read back exactly.
//
// The first byte picks the case: settings.json alone, the backup alone
// (settings.json missing), or both from the two halves of the rest.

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

// The game's stored keys: two names and two families of progress keys.
const std::vector<std::string> kKnown = {"Map", "Level", "Stars*", "Taught_*"};

bool KnownKey(const std::string& k) {
  return k == "Map" || k == "Level" || k.rfind("Stars", 0) == 0 || k.rfind("Taught_", 0) == 0;
}

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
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
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      Put(dir + "/settings.json", rest);
      break;
    case 1:
      Put(dir + "/settings.json.bak", rest);
      break;
    default:
      Put(dir + "/settings.json", rest.substr(0, rest.size() / 2));
      Put(dir + "/settings.json.bak", rest.substr(rest.size() / 2));
      break;
  }
  std::map<std::string, int32_t> written;
  {
    tare::FileSettings s(dir, kKnown);
    size_t others = 0;
    for (const auto& [key, value] : s.All()) others += KnownKey(key) ? 0 : 1;
    if (others > tare::FileSettings::kMaxOtherKeys) std::abort();
    tare::SettingsBatch batch(s);
    s.SetInt("Level", s.GetInt("Level") + (s.GetInt("Level") < 1000 ? 1 : -1));
    s.SetInt("Map", 3);
    written = s.All();
    if (!s.persistent()) return 0;
  }
  tare::FileSettings again(dir, kKnown);
  if (again.All() != written) std::abort();
  return 0;
}
