// The checker's framing, label and pick-area rules, on a copy of the shipped
// content with one fault put in at a time; only the edited level is played.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/CheckedContent.h"
#include "tools/checker/ViewGeometry.h"

namespace tare {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class FramingRulesTest : public test::CheckedContent {
 protected:
  // Every rule of the checker; the solver searches nothing, and the framing
  // rules play only `framed`.
  std::vector<std::string> Check(std::vector<std::string> framed) const {
    CheckOptions options;
    options.searchOnly = true;
    options.framedOnly = true;
    options.framed = std::move(framed);
    return RunChecker(options);
  }

  static std::string Lines(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
  }
  static bool Has(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems)
      if (p.find(part) != std::string::npos) return true;
    return false;
  }
};

json& MapOf(json& level) {
  return level["objects"][0]["components"][0];
}
json& Child(json& level, const std::string& name, int nth = 1) {
  for (json& c : level["objects"][0]["children"])
    if (c["name"] == name && --nth == 0) return c;
  static json none;
  return none;
}

// Every shipped level, every interaction its start offers and its recorded
// solution, at every aspect class (`tare --check content` in `make test`
// holds the same). The sanitizer build plays only the fixtures below: the
// whole set costs it seconds and finds nothing they do not.
TEST_F(FramingRulesTest, ShippedLevelsHoldAtEveryAspectClass) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build plays the fixtures only";
#endif
  std::vector<std::string> levels;
  for (const auto& e : fs::directory_iterator(fs::path(dir_) / "levels"))
    levels.push_back("levels/" + e.path().filename().string());
  const std::vector<std::string> problems = Check(levels);
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

struct Fault {
  const char* what;
  const char* file;
  std::function<void(json&)> change;
  std::vector<const char*> expected;  // parts of problem lines, each in one line
};

TEST_F(FramingRulesTest, ReportsEachMissWithPointerAspectsAndTheMove) {
  const Fault faults[] = {
      {"two labels overlap at rest",
       "levels/level01.json",
       [](json& l) {
         Child(l, "Cup")["position"] = {9.62, 4.5, 13.3};
       },
       {"levels/level01.json:/objects/0/children/1: the labels of 'Book' and 'Cup' overlap at rest at 4:3, "
        "16:9, 2:1, 19.5:9, 20:9: they share ",
        "move the second "}},
      {"a label under a button of the main panel",
       "levels/level03.json",
       [](json& l) {
         Child(l, "Vase")["position"] = {11.0, 4.5, 18.4};
       },
       {"levels/level03.json:/objects/0/children/1: the label of 'Vase' lies under the main panel's "
        "'btn_Replay' at rest at ",
        "towards -z (the camera)"}},
      {"a socket outside the view",
       "levels/fire_09.json",
       [](json& l) {
         Child(l, "FileSocket")["position"] = {11.4, 4.66, 13.2};
       },
       {"levels/fire_09.json:/objects/0/children/0: 'File' (on 'FileSocket') during 'File' -> 'Plank' at ",
        "the label of 'File' (on 'FileSocket') during 'File' -> 'Plank' at ", "its right edge is "}},
      {"a pick area smaller than a fingertip",
       "levels/level00.json",
       [](json& l) {
         Child(l, "Apple")["override"][""]["BoxCollider"] = {{"size", {0.1, 0.1, 0.1}},
                                                             {"pickSize", {0, 0, 0}}};
       },
       {"levels/level00.json:/objects/0/children/0: the pick area of 'Apple' at 4:3, 16:9, 2:1, 19.5:9, "
        "20:9: ",
        "give its BoxCollider a pickSize of at least ["}},
      {"labels overlap on the plate at the win",
       "levels/level01.json",
       [](json& l) {
         MapOf(l)["propsPos"][1] = {10.22, 4.66, 15.7};
       },
       {"levels/level01.json:/objects/0/components/0/propsPos/1: the labels of 'Book' and 'Cup' overlap on "
        "the "
        "plate at the end of the solution at ",
        "(its slot, propsPos[1])"}},
      {"labels overlap once a cut shows the halves",
       "levels/fire_10.json",
       [](json& l) {
         Child(l, "CocoShell", 2)["position"] = {10.35, 4.5, 13.2};
       },
       {"the labels of 'CocoShell' and 'CocoShell#2' overlap after 'Knife' -> 'Coco' at ",
        "move 'CocoShell#2' "}},
      {"a result card over a label",
       "levels/level03.json",
       [](json& l) {
         Child(l, "Vase")["position"] = {11.0, 4.5, 18.4};
       },
       {"the result view's 'overPanels0/TopCard' covers the label of 'Vase' at rest at "}},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    TearDown();  // a fresh copy for each fault
    SetUp();
    Edit(f.file, f.change);
    const std::vector<std::string> problems = Check({f.file});
    for (const char* part : f.expected)
      EXPECT_TRUE(Has(problems, part)) << part << "\ngot:\n" << Lines(problems);
  }
}

// The replay drops props on the scale by hand; frames stepped after a drop
// (a recorded wait, a later interaction) must not count the prop again.
TEST_F(FramingRulesTest, APropDroppedBeforeAWaitIsCountedOnce) {
  Edit("levels/level03.json", [](json& l) {
    json& solution = MapOf(l)["solution"];
    ASSERT_GE(solution.size(), 2u);
    solution[1][2] = 1.0;
  });
  const std::vector<std::string> problems = Check({"levels/level03.json"});
  EXPECT_FALSE(Has(problems, "replay of the recorded solution")) << Lines(problems);
}

// The display is the scene's, the same in every level: one line for the
// scene, whichever levels are played.
TEST_F(FramingRulesTest, AResultCardOverTheDisplayIsTheScenes) {
  Edit("scene.json", [](json& s) {
    for (json& o : s["objects"])
      if (o["name"] == "UI")
        for (json& panel : o["children"])
          if (panel["name"] == "OverPanel")
            for (json& view : panel["children"])
              if (view["name"] == "overPanels0")
                for (json& card : view["children"])
                  if (card["name"] == "TopCard")
                    for (json& c : card["components"])
                      if (c["type"] == "RectTransform") c["anchoredPosition"] = {0, -1000};
  });
  const std::vector<std::string> problems = Check({});
  ASSERT_EQ(problems.size(), 1u) << Lines(problems);
  for (const char* part : {"the result view's 'overPanels0/TopCard' covers the scale's display at 4:3, 16:9",
                           ": the display spans y = ", "expected the card above the display"})
    EXPECT_NE(problems[0].find(part), std::string::npos) << part << "\n" << problems[0];
  EXPECT_EQ(problems[0].rfind("scene.json:/objects/", 0), 0u) << problems[0];
}

// 20:9 is the narrowest view (27 degrees on the narrowest screen): a thin pole
// whose right edge stands between the 19.5:9 limit and the 20:9 one is cut
// off there and nowhere else.
TEST_F(FramingRulesTest, APropOffScreenAtOneAspectClassIsReportedThereOnly) {
  const float z = 13.3f, height = 0.8f, half = 0.01f;  // tall enough to read (prop-size)
  const auto edgeAt = [&](const framing::View& view, float x) {
    return view.Project({x - half, 4.5f, z - half}, {x + half, 4.5f + height, z + half})->x1;
  };
  float limits[2] = {0, 0};
  {
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    RegisterGameComponents(registry);
    World world;
    ContentLoader loader(world, registry, dir_);
    ASSERT_TRUE(loader.LoadScene("scene.json"));
    world.Frame(0.01);
    framing::View view(world);
    ASSERT_TRUE(view.usable());
    const char* names[2] = {"19.5:9", "20:9"};
    for (int i = 0; i < 2; ++i) {
      for (const framing::Aspect& a : framing::Aspects())
        if (std::string(a.name) == names[i]) view.Set(a);
      ASSERT_EQ(std::string(view.aspect().name), names[i]);
      const float limit = float(view.aspect().width) - view.margin();
      float lo = 10.f, hi = 14.f;  // the edge is inside at lo, outside at hi
      for (int k = 0; k < 40; ++k) (edgeAt(view, (lo + hi) / 2) > limit ? hi : lo) = (lo + hi) / 2;
      limits[i] = lo;
    }
  }
  ASSERT_LT(limits[1] + 0.002f, limits[0]) << "20:9 should cut off sooner than 19.5:9";
  const float x = (limits[0] + limits[1]) / 2;
  Edit("levels/level00.json", [&](json& l) {
    l["objects"][0]["children"].push_back(json::parse(R"({"name": "Pole", "tag": "Prop", "layer": 0,
        "components": [{"type": "Prop", "id": 0}],
        "children": [{"name": "Mesh", "position": [0, 0.4, 0], "components": [
          {"type": "MeshRenderer", "mesh": {"shape": "box", "size": [0.02, 0.8, 0.02]}}]}]})"));
    l["objects"][0]["children"].back()["position"] = {x, 4.5, z};
  });
  const std::vector<std::string> problems = Check({"levels/level00.json"});
  ASSERT_EQ(problems.size(), 1u) << Lines(problems);
  EXPECT_NE(problems[0].find(
                "levels/level00.json:/objects/0/children/1: 'Pole' at rest at 20:9: its right edge is "),
            std::string::npos)
      << problems[0];
}

}  // namespace
}  // namespace tare
