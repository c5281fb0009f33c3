// The browser build's content bake (tools/bake): the baked folder reads as
// the same documents and builds the same templates as the content it was
// made from, and its occlusion covers the meshes that ask for it.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderLocal.h"
#include "game/Game.h"
#include "tools/bake/Bake.h"

namespace tare {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A template's objects and their components' fields, in tree order.
json Dump(const Object& o) {
  // Components and children go into arrays, so a change in their order makes two dumps unequal
  // just as a changed field does.
  json out = {{"name", o.name}, {"active", o.activeSelf()}, {"components", json::array()}};
  for (const auto& c : o.components()) out["components"].push_back(DumpFields(*c));
  for (const Object* child : o.children()) out["children"].push_back(Dump(*child));
  return out;
}

TEST(ContentBake, TheBakedContentReadsAndBuildsAsTheSource) {
  const fs::path source = fs::path(TARE_SOURCE_DIR) / "content";
  // A folder of this run's own: runs of other checkouts and builds share the temporary folder.
  std::string pattern = (fs::temp_directory_path() / "tare-baked-content-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the string itself, so the path may be read from it only
  // after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path baked = pattern;
  bake::BakeReport report;
  const std::vector<std::string>& loaded = bake::kPackedContent;
  ASSERT_TRUE(bake::BakeContent(source.string(), baked.string(), &report));
  // The message is evaluated only when the expectation fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(report.problems.empty()) << report.problems.front();
  EXPECT_GT(report.meshes, 0);

  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  // Both worlds share one registry and differ only in the folder their loader reads, so a
  // difference between the two dumps comes from the bake.
  World fromText, fromPack;
  ContentLoader text(fromText, registry, source.string()), pack(fromPack, registry, baked.string());
  int packed = 0;
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    // generic_string writes forward slashes on every platform, which the prefix tests below and
    // the names in the packed list need.
    const std::string file = fs::relative(entry.path(), source).generic_string();
    std::ifstream in(baked / file, std::ios::binary);
    const int first = in.get();
    // A JSON object written as text starts with '{', 0x7b, which lies outside these values, and an
    // empty file gives -1, so both count as not packed.
    const bool isPack = (first >= 0x80 && first <= 0x8f) || first == 0xde || first == 0xdf;
    // An entry may be a file or a folder. The added slash keeps a folder entry from matching a
    // longer name: "levels" covers "levels/a.json" but not "levels2/a.json".
    const bool shouldPack = std::any_of(loaded.begin(), loaded.end(), [&](const std::string& p) {
      return file == p || file.rfind(p + "/", 0) == 0;
    });
    // Fails both ways: on a listed file left as text and on an unlisted file that was packed.
    EXPECT_EQ(isPack, shouldPack) << file;
    packed += isPack;
    json a, b;
    ASSERT_TRUE(text.ReadJson(file, &a));
    ASSERT_TRUE(pack.ReadJson(file, &b)) << file;
    EXPECT_EQ(a, b) << file;
    // Only level files are also built as templates; for the others, equal documents are enough.
    if (file.rfind("levels/", 0) != 0) continue;
    const Object* levelText = text.LoadTemplate(file);
    const Object* levelPack = pack.LoadTemplate(file);
    ASSERT_TRUE(levelText && levelPack) << file;
    EXPECT_EQ(Dump(*levelText), Dump(*levelPack)) << file;
  }
  EXPECT_EQ(packed, report.packed);
  EXPECT_TRUE(pack.errors().empty()) << pack.errors().front().ToString();

  render::BakedOcclusion occlusion;
  std::string error;
  ASSERT_TRUE(occlusion.Load((baked / "occlusion.bin").string(), &error)) << error;
  json cup;
  ASSERT_TRUE(text.ReadJson("prefabs/cup.json", &cup));
  int found = 0;
  // A std::function, since the lambda calls itself through the captured name. A mesh with "ao" is
  // looked up and not entered; everything else is searched further down.
  std::function<void(const json&)> walk = [&](const json& j) {
    if (j.is_object())
      for (const auto& [key, value] : j.items())
        if (key == "mesh" && value.is_object() && value.contains("ao"))
          found += occlusion.Find(value) != nullptr;
        else
          walk(value);
    else if (j.is_array())
      for (const json& v : j) walk(v);
  };
  walk(cup);
  EXPECT_GT(found, 0) << "the cup's occluded meshes are in the bake";
  fs::remove_all(baked);
}

}  // namespace
}  // namespace tare
