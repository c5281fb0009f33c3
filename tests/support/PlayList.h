#pragma once
// Where a level file stands in the play list (MapManager.maps of
// content/scene.json), so that a test names the level it plays rather than a
// place in the list that moves whenever levels are added or reordered.

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace tare::test {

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
