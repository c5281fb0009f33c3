#include "game/generator/ContentFiles.h"

#include <functional>

#include "engine/core/Files.h"

namespace tare::generator {

using nlohmann::ordered_json;

namespace {

constexpr const char* kContentAllowFile = "design_allow.json";
// The templates whose mirrored layout breaks a framing rule (docs/generator.md).
constexpr const char* kContentLayoutFile = "generator.json";
// The layout rules an allowance can excuse: a template allowed to break one
// keeps its layout in every level made from it, so it is no template.
const char* const kContentLayoutRules[] = {"drag-path", "prop-size"};

}  // namespace

// The play list's files, as the scene's MapManager names them ("@levels/x.json").
std::vector<std::string> PlayListFiles(const ordered_json& scene) {
  std::vector<std::string> files;
  std::function<void(const ordered_json&)> walk = [&](const ordered_json& o) {
    if (!o.is_object()) return;
    if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
      for (const ordered_json& c : *cs)
        if (c.is_object() && c.value("type", "") == "MapManager" && c.contains("maps") &&
            c["maps"].is_array())
          for (const ordered_json& m : c["maps"])
            if (m.is_string() && m.get<std::string>().rfind('@', 0) == 0)
              files.push_back(m.get<std::string>().substr(1));
    if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
      for (const ordered_json& child : *ch) walk(child);
  };
  if (scene.contains("objects") && scene["objects"].is_array())
    for (const ordered_json& o : scene["objects"]) walk(o);
  return files;
}

bool ReadOrdered(const std::string& path, ordered_json* out, std::string* error) {
  std::string text, reason;
  if (const FileRead read = ReadRegularFile(path, 1u << 22, &text, &reason); read != FileRead::Good) {
    *error = "'" + path + "' cannot be read: " + (read == FileRead::Missing ? "there is none" : reason);
    return false;
  }
  *out = ordered_json::parse(text, nullptr, false);
  if (out->is_discarded()) {
    *error = "'" + path + "' is not valid JSON; run `tare --check`";
    return false;
  }
  return true;
}

// The levels an allowance excuses from a layout rule.
std::set<std::string> LayoutExcused(const std::string& dir) {
  std::set<std::string> out;
  ordered_json allow;
  std::string ignored;
  if (!ReadOrdered(dir + "/" + kContentAllowFile, &allow, &ignored) || !allow.contains("allowances") ||
      !allow["allowances"].is_array())
    return out;
  for (const ordered_json& a : allow["allowances"])
    for (const char* rule : kContentLayoutRules)
      if (a.is_object() && a.value("rule", "") == rule && a.contains("level") && a["level"].is_string())
        out.insert(a["level"].get<std::string>());
  return out;
}

// The templates the content keeps unmirrored.
std::set<std::string> Unmirrored(const std::string& dir) {
  std::set<std::string> out;
  ordered_json doc;
  std::string ignored;
  if (!ReadOrdered(dir + "/" + kContentLayoutFile, &doc, &ignored) || !doc.contains("unmirrored") ||
      !doc["unmirrored"].is_array())
    return out;
  for (const ordered_json& e : doc["unmirrored"])
    if (e.is_object() && e.contains("level") && e["level"].is_string())
      out.insert(e["level"].get<std::string>());
  return out;
}

ordered_json* MapOf(ordered_json& doc) {
  if (!doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty()) return nullptr;
  ordered_json& root = doc["objects"][0];
  if (!root.contains("components") || !root["components"].is_array()) return nullptr;
  for (ordered_json& c : root["components"])
    if (c.is_object() && c.value("type", "") == "Map") return &c;
  return nullptr;
}

}  // namespace tare::generator
