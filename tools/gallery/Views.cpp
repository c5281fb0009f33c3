/*
 * Starts the game for a single picture, lists the play list's levels, and finishes a sheet.
 * ShootView boots a fresh App per call, sends it a short script through a Driver and reads the
 * screenshot back from a file, so no state is carried in memory from one view to the next.
 * WriteSheet makes the exit code from the write and the caller's count of failures.
 */
#include "tools/gallery/Views.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "game/effects/RoomSet.h"

namespace tare::gallery {

using nlohmann::json;

bool ShootView(const GameHooks& hooks, const std::string& content, const ViewShot& view,
               const std::string& dataDir, const std::string& tmp, Picture* out, std::string* error) {
  LaunchOptions o;
  o.headless = o.driver = o.mute = true;
  o.contentDir = content;
  o.dataDir = dataDir;
  o.map = view.map;
  o.width = view.width, o.height = view.height, o.sizeGiven = true;
  App app(o, hooks);
  if (!app.Boot()) return *error = "the game does not start", false;
  if (view.room >= 0) {
    RoomSet* rooms = RoomSet::Of(app.world());
    if (!rooms) return *error = "the scene has no rooms", false;
    // The room is switched after Boot, which has to load the scene first, and before the script
    // lets time pass. A negative room leaves the scene's choice.
    rooms->Show(view.room);
  }
  Driver driver(app);
  std::vector<std::string> lines = {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 2.5",
                                    "screenshot " + tmp};
  // The menu view swaps the whole script for one without the tap on the start button.
  if (view.menu) lines = {"wait 3.5", "screenshot " + tmp};
  for (const std::string& line : lines) {
    const json answer = json::parse(driver.Handle(line), nullptr, false);
    if (answer.is_discarded() || !answer.value("ok", false)) {
      *error =
          "'" + line + "': " + (answer.is_discarded() ? std::string("no answer") : answer.value("error", ""));
      return false;
    }
  }
  return ReadPicture(tmp, out, error);
}

std::vector<std::string> PlayListNames(const std::string& content) {
  std::vector<std::string> names;
  std::ifstream in(content + "/scene.json");
  const json scene = json::parse(in, nullptr, false);
  // A missing file also ends up here, since parsing the unopened stream gives a discarded value.
  if (scene.is_discarded() || !scene.contains("objects") || !scene["objects"].is_array()) return names;
  for (const json& o : scene["objects"]) {
    if (!o.is_object() || !o.contains("components") || !o["components"].is_array()) continue;
    for (const json& c : o["components"]) {
      if (!c.is_object() || c.value("type", "") != "MapManager" || !c.contains("maps")) continue;
      // "levels/level03.json" is listed as level03. The first MapManager that has maps settles the
      // list, and later ones are not looked at.
      for (const json& m : c["maps"])
        if (m.is_string()) names.push_back(std::filesystem::path(m.get<std::string>()).stem().string());
      return names;
    }
  }
  return names;
}

int WriteSheet(const std::string& out, const Picture& sheet, size_t count, const char* what, int failures) {
  std::string error;
  if (!WritePicture(out, sheet, &error)) {
    std::fprintf(stderr, "gallery: %s\n", error.c_str());
    return 1;
  }
  std::printf("gallery: %s (%zu %s)\n", out.c_str(), count, what);
  return failures ? 1 : 0;
}

}  // namespace tare::gallery
