#pragma once
// Where a level file stands in the play list (MapManager.maps of
// content/scene.json), so that a test names the level it plays rather than a
// place in the list that moves whenever levels are added or reordered.

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tare::test {

// The play list's level files, in order ("@levels/fire_01.json" as "fire_01.json").
inline std::vector<std::string> PlayListFiles() {
  std::ifstream in(std::string(TARE_SOURCE_DIR) + "/content/scene.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> files;
  if (!scene.is_object()) return files;
  for (const auto& object : scene.value("objects", nlohmann::json::array()))
    for (const auto& component : object.value("components", nlohmann::json::array()))
      if (component.value("type", "") == "MapManager")
        for (const auto& m : component.value("maps", nlohmann::json::array()))
          files.push_back(m.is_string() ? m.get<std::string>().substr(std::string("@levels/").size()) : "");
  return files;
}

inline size_t PlayListCount() { return PlayListFiles().size(); }

// The template index of `levelFile` ("fire_01.json"), or -1 when the list lacks it.
inline int PlayListIndex(const std::string& levelFile) {
  std::ifstream in(std::string(TARE_SOURCE_DIR) + "/content/scene.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (!scene.is_object()) return -1;
  for (const auto& object : scene.value("objects", nlohmann::json::array()))
    for (const auto& component : object.value("components", nlohmann::json::array())) {
      if (component.value("type", "") != "MapManager") continue;
      const auto& maps = component.value("maps", nlohmann::json::array());
      for (size_t i = 0; i < maps.size(); ++i)
        if (maps[i] == "@levels/" + levelFile) return static_cast<int>(i);
    }
  return -1;
}

}  // namespace tare::test
