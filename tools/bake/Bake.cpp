/*
 * Mirrors a content tree in one pass over its files, then bakes occlusion from what that pass
 * gathered. Each JSON object packed on the way adds its mesh descriptions to one shared set, so a
 * mesh used by several documents is worked out once. The set must be full before the second step,
 * since occlusion.bin is written in one go at the end. Trouble with a single file or mesh is
 * reported and passed over, while a failed write ends the run with false.
 */
#include "tools/bake/Bake.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/render/RenderLocal.h"

namespace tare::bake {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool ReadText(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

// Closes before testing the stream, so that a failure while flushing the last bytes also counts as
// a failed write.
bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

bool IsPacked(const fs::path& relative, const std::vector<std::string>& packed) {
  if (relative.extension() != ".json") return false;
  const std::string text = relative.generic_string();
  return std::any_of(packed.begin(), packed.end(), [&](const std::string& p) {
    // The character after the prefix must be a slash: "levels" takes in "levels/a.json" but not
    // "levels2/a.json".
    return text == p || (text.size() > p.size() && text.compare(0, p.size(), p) == 0 && text[p.size()] == '/');
  });
}

// Every mesh description (the value of a "mesh" key) that asks for occlusion.
void FindOccludedMeshes(const json& j, std::set<std::string>* out) {
  if (j.is_array()) {
    for (const json& v : j) FindOccludedMeshes(v, out);
    return;
  }
  if (!j.is_object()) return;
  for (const auto& [key, value] : j.items()) {
    // A mesh that asks for occlusion is stored whole and not searched further; a mesh without "ao"
    // is still walked like other values.
    if (key == "mesh" && value.is_object() && value.contains("ao"))
      out->insert(value.dump());
    else
      FindOccludedMeshes(value, out);
  }
}

}  // namespace

bool BakeContent(const std::string& from, const std::string& to, BakeReport* report,
                 const std::vector<std::string>& packed) {
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::create_directories(to, ec);
  if (ec) {
    report->problems.push_back("cannot make " + to + ": " + ec.message());
    return false;
  }
  std::set<std::string> meshes;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(from))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting keeps the report's lines in the same order
  // from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path relative = fs::relative(file, from);
    const fs::path target = fs::path(to) / relative;
    fs::create_directories(target.parent_path(), ec);
    std::string text;
    if (!ReadText(file, &text)) {
      report->problems.push_back(relative.generic_string() + ": cannot read it");
      continue;
    }
    std::string bytes = text;
    if (IsPacked(relative, packed)) {
      const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (doc.is_discarded() || !doc.is_object()) {
        report->problems.push_back(relative.generic_string() + ": not a JSON object, copied as it is");
      } else {
        const std::vector<std::uint8_t> pack = json::to_msgpack(doc);
        bytes.assign(pack.begin(), pack.end());
        FindOccludedMeshes(doc, &meshes);
        ++report->packed;
      }
    }
    // Also counts the files that failed to parse. A packed document can't equal its text: a
    // MessagePack map starts with a byte of 0x80 or above, JSON text with '{' or white space.
    if (bytes == text) ++report->copied;
    if (!WriteBytes(target, bytes)) {
      report->problems.push_back("cannot write " + target.string());
      return false;
    }
  }
  std::vector<std::pair<uint64_t, std::vector<float>>> baked;
  for (const std::string& text : meshes) {
    const json description = json::parse(text);
    std::vector<float> factors;
    std::string error;
    if (!render::MeshOcclusionFactors(description, &factors, &error)) {
      report->problems.push_back("a mesh left to bake its own occlusion: " + error);
      continue;
    }
    // No factors means nothing to store, so the mesh gets no entry and isn't counted.
    if (factors.empty()) continue;
    baked.emplace_back(render::BakedOcclusion::Key(description), std::move(factors));
  }
  report->meshes = int(baked.size());
  std::string error;
  if (!render::BakedOcclusion::Write((fs::path(to) / "occlusion.bin").string(), baked, &error)) {
    report->problems.push_back(error);
    return false;
  }
  return true;
}

}  // namespace tare::bake
