// The level generator: a seed makes the same bytes every time, in any
// generator and on any thread; what it writes is the content's canonical form
// and what the solver proves of it is what it reports. (Every design rule of
// the checker is held over many seeds by GeneratedLevelsPassCheck.)

#include "game/generator/Generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/generator/CanonicalJson.h"
#include "game/generator/Layout.h"
#include "game/generator/Prng.h"
#include "game/generator/Variation.h"

namespace tare::generator {
namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(TARE_SOURCE_DIR) + "/content";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CanonicalJson, WritesEveryContentFileAsTheFormatterDoes) {
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kContent)) {
    if (entry.path().extension() != ".json") continue;
    const std::string text = ReadAll(entry.path());
    const auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << entry.path();
    EXPECT_EQ(CanonicalJson(doc), text) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 100u);
}

TEST(CanonicalJson, NumbersTakeTheirShortestFormAtTenDigits) {
  const auto doc = nlohmann::ordered_json::parse(
      R"([0.28500000000000003, 10.0, 1e-05, 12345678901234567890.0, -0.5, 3, 0.1234567890123])");
  EXPECT_EQ(CanonicalJson(doc), "[0.285, 10.0, 1e-05, 1.23456789e+19, -0.5, 3, 0.123456789]\n");
}

GeneratorRequest Ask(uint64_t seed, int tenths, std::vector<std::string> families = {}) {
  GeneratorRequest r;
  r.seed = seed;
  r.difficultyTenths = tenths;
  r.families = std::move(families);
  return r;
}

// Rest places and slots are mirrored digit for digit across x = 10, turns
// about y and z change sign, children's local offsets mirror about their
// parent, and twice mirrored is the level as it was, byte for byte.
TEST(MirrorLayout, MirrorsInDecimalAndTwiceIsTheSame) {
  const auto level = nlohmann::ordered_json::parse(R"({"objects": [{"name": "Level",
      "components": [{"type": "Map", "propsPos": [[9.3, 4.66, 15.7], [10, 4.66, 16.1]],
                      "propsRotate": [[0, 90, 0], [10, 0, -45.5]]}],
      "children": [{"name": "A", "position": [13.25, 4.5, 13.0], "rotation": [0, 30, 0],
                    "children": [{"name": "B", "position": [0.35, 0, 0.1]}]},
                   {"name": "C", "position": [9, 4.5, 18.2]}]}]})");
  nlohmann::ordered_json once = level;
  MirrorLayout(once);
  const auto& root = once["objects"][0];
  EXPECT_EQ(CanonicalJson(root["components"][0]["propsPos"]), "[[10.7, 4.66, 15.7], [10, 4.66, 16.1]]\n");
  EXPECT_EQ(CanonicalJson(root["components"][0]["propsRotate"]), "[[0, -90, 0], [10, 0, 45.5]]\n");
  EXPECT_EQ(CanonicalJson(root["children"][0]["position"]), "[6.75, 4.5, 13.0]\n");
  EXPECT_EQ(CanonicalJson(root["children"][0]["rotation"]), "[0, -30, 0]\n");
  EXPECT_EQ(CanonicalJson(root["children"][0]["children"][0]["position"]), "[-0.35, 0, 0.1]\n");
  EXPECT_EQ(CanonicalJson(root["children"][1]["position"]), "[11, 4.5, 18.2]\n");
  nlohmann::ordered_json twice = once;
  MirrorLayout(twice);
  EXPECT_EQ(CanonicalJson(twice), CanonicalJson(level));
}

// Over every level of the content and many seeds: zeros stay zeros, a
// positive number stays positive with no more digits than it had, and a
// prop's weight stays within the bounds it writes.
TEST(VaryNumbers, KeepsZerosDigitsAndBoundsOverTheContent) {
  size_t varied = 0;
  for (const auto& entry : fs::directory_iterator(kContent + "/levels")) {
    const auto shipped = nlohmann::ordered_json::parse(ReadAll(entry.path()), nullptr, false);
    ASSERT_FALSE(shipped.is_discarded());
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      nlohmann::ordered_json level = shipped;
      Prng rng(seed);
      VaryNumbers(level, rng);
      const auto& before = shipped["objects"][0]["children"];
      const auto& after = level["objects"][0]["children"];
      for (size_t i = 0; i < before.size(); ++i) {
        if (!before[i].contains("override")) continue;
        for (const auto& [path, classes] : before[i]["override"].items())
          for (const auto& [type, fields] : classes.items()) {
            const auto& now = after[i]["override"][path][type];
            for (const auto& [name, value] : fields.items()) {
              if (!value.is_number_integer() || name == "id") continue;
              const int64_t v = value.get<int64_t>(), w = now[name].get<int64_t>();
              EXPECT_EQ(v == 0, w == 0) << entry.path() << " " << name;
              EXPECT_LE(std::to_string(w).size(), std::to_string(v).size()) << entry.path() << " " << name;
              varied += v != w;
            }
            if (now.contains("weight") && now.contains("minWeight") && now.contains("maxWeight")) {
              EXPECT_LE(now["minWeight"].get<int64_t>(), now["weight"].get<int64_t>()) << entry.path();
              EXPECT_LE(now["weight"].get<int64_t>(), now["maxWeight"].get<int64_t>()) << entry.path();
            }
          }
      }
    }
  }
  EXPECT_GT(varied, 1000u);
}

class GeneratorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gen_ = new Generator(kContent); }
  static void TearDownTestSuite() {
    delete gen_;
    gen_ = nullptr;
  }
  static Generator* gen_;
};
Generator* GeneratorTest::gen_ = nullptr;

TEST_F(GeneratorTest, ASeedMakesTheSameBytesInAnyGeneratorAndThread) {
  ASSERT_EQ(gen_->error(), "");
  std::vector<GeneratedLevel> first;
  for (uint64_t seed : {1ull, 2ull, 77ull, 1ull << 40})
    first.push_back(gen_->Generate(Ask(seed, static_cast<int>(40 + seed % 60))));
  std::vector<GeneratedLevel> again(first.size());
  std::thread other([&] {
    Generator fresh(kContent);
    for (size_t i = 0; i < first.size(); ++i) {
      const uint64_t seed = std::vector<uint64_t>{1, 2, 77, 1ull << 40}[i];
      again[i] = fresh.Generate(Ask(seed, static_cast<int>(40 + seed % 60)));
    }
  });
  other.join();
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_TRUE(first[i].ok) << first[i].error;
    EXPECT_EQ(first[i].text, again[i].text);
    EXPECT_EQ(first[i].analysis.difficulty, again[i].analysis.difficulty);
  }
  EXPECT_NE(first[0].text, first[1].text);
  EXPECT_EQ(gen_->Generate(Ask(1, 41)).text, first[0].text);  // a used generator keeps no state
}

// The figure asked for is met within the tolerance across the range the
// shipped templates span, and each level belongs to the families asked for.
TEST_F(GeneratorTest, MeetsTheAskedDifficultyAndFamilies) {
  struct Case {
    int tenths;
    std::vector<std::string> families;
  };
  const std::vector<Case> cases = {{40, {}},       {60, {}},        {80, {}},       {50, {"liquids"}},
                                   {70, {"fire"}}, {60, {"tools"}}, {50, {"fruit"}}};
  for (const Case& c : cases)
    for (uint64_t seed = 10; seed < 13; ++seed) {
      const GeneratedLevel level = gen_->Generate(Ask(seed, c.tenths, c.families));
      ASSERT_TRUE(level.ok) << level.error;
      EXPECT_TRUE(level.difficultyMet) << "asked " << c.tenths << ", got " << level.analysis.difficulty;
      EXPECT_LE(std::abs(level.analysis.difficulty * 10 - c.tenths), kDifficultyToleranceTenths + 1e-9);
      if (!c.families.empty()) {
        for (const std::string& f : level.families) {
          EXPECT_EQ(f, c.families[0]) << level.templateFile;
        }
      }
      EXPECT_FALSE(level.analysis.plainOnly);
      EXPECT_LE(level.analysis.shortestCount, kMaxShortestWays);
    }
}

TEST_F(GeneratorTest, ContentThatCannotServeSaysWhy) {
  EXPECT_NE(Generator("/nonexistent/content").error().find("cannot be read"), std::string::npos);
  const GeneratedLevel none = gen_->Generate(Ask(1, 0, {"cooking"}));
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error.find("families"), std::string::npos);
}

}  // namespace
}  // namespace tare::generator
