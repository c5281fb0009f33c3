/*
 * Writes the rendered picture to a PNG in a folder for the screen size and logs where it went.
 * OnFrame reads the key and calls Capture, which takes the folder from PlaceFor and a fresh name
 * from NewGuid, has the folder made, and only then asks the renderer to write. A failure at the
 * folder or the renderer ends in a warning and leaves the last log line as it was.
 */
#include "game/effects/Screenshot.h"

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"

namespace tare {

namespace {

// Skips names that start with a dot, which also drops "." and ".."; a folder that cannot be opened
// counts as 0.
int CountFiles(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  int n = 0;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n;
}

}  // namespace

Screenshot::Place Screenshot::PlaceFor(const std::string& dataPath, const std::string& size) {
  const std::string folder = std::string(kProductName) + "_Screenshot/" + size;
  const size_t at = dataPath.find("/Assets");
  // The 7 is the length of "/Assets": "/p/Assets/Data" at 1080x1920 gives base "/p" and relative
  // "Tare_Screenshot/1080x1920/Data".
  if (at != std::string::npos) return {dataPath.substr(0, at), folder + dataPath.substr(at + 7)};
  return {dataPath, folder};
}

std::string Screenshot::Folder(const std::string& dataPath, const std::string& size) {
  const Place place = PlaceFor(dataPath, size);
  return place.base + "/" + place.relative;
}

std::string Screenshot::NewGuid() {
  // Version 4, random; names only developer files, so it need not be reproducible.
  static std::mt19937_64 rng(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const uint64_t hi = rng(), lo = rng();
  unsigned char b[16];
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<unsigned char>(hi >> (8 * i));
    b[8 + i] = static_cast<unsigned char>(lo >> (8 * i));
  }
  // The high nibble of byte 6 holds the version (4) and the top two bits of byte 8 the variant
  // (binary 10).
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 32 hex digits, four hyphens and the closing null.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

void Screenshot::OnFrame() {
  Input& input = world().input();
  if (input.KeyDown("M")) {
    world().clock().timeScale = 0.f;
    Capture();
  }
  if (input.KeyUp("M")) world().clock().timeScale = 1.f;
}

void Screenshot::Capture() {
  const Screen& screen = world().screen();
  const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  const Place place = PlaceFor(world().dataPath(), size);
  const std::string file = size + "_" + NewGuid() + ".png";
  // Made level by level and never through a link, so no picture lands
  // outside the folder (the picture itself replaces whatever is at its name).
  std::string error;
  const std::string folder = EnsureFolderInside(place.base, place.relative, &error);
  if (folder.empty()) {
    LogWarning("screenshot not written: " + error);
    return;
  }
  // Counted before the picture is written, hence the n + 1 in the log line.
  const int n = CountFiles(folder);
  Renderer* renderer = world().renderer();
  if (!renderer || !renderer->Capture(folder + "/" + file, &error)) {
    LogWarning("screenshot not written: " + (renderer ? error : std::string("no renderer")));
    return;
  }
  _lastLog = "***截图成功:" + file + "  |***存放路径" + folder + "  |***该尺寸数量" + std::to_string(n + 1);
  LogInfo(_lastLog);
}

}  // namespace tare
