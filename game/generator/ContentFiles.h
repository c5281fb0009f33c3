#pragma once
// What the generator reads from a content folder beside the templates
// themselves: the play list, the design allowances and the templates kept
// unmirrored, with the level files' keys in their authored order. Only
// game/generator includes this.

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tare::generator {

// The play list's files, as the scene's MapManager names them ("@levels/x.json").
std::vector<std::string> PlayListFiles(const nlohmann::ordered_json& scene);
// A JSON file with its keys in their order; false with *error.
bool ReadOrdered(const std::string& path, nlohmann::ordered_json* out, std::string* error);
// The levels the content's allowance file excuses from a layout rule.
std::set<std::string> LayoutExcused(const std::string& dir);
// The templates the content keeps unmirrored (generator.json).
std::set<std::string> Unmirrored(const std::string& dir);
// A level document's Map component, or null.
nlohmann::ordered_json* MapOf(nlohmann::ordered_json& doc);

}  // namespace tare::generator
