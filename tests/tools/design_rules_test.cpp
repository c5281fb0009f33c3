// The checker's design rules (tools/checker/DesignRules.h), each broken on a
// copy of the shipped content with no allowances, and the allowance file
// itself: a level it names is let off that rule only while it breaks it.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/CheckedContent.h"

namespace tare {
namespace {

using nlohmann::json;

// Each test breaks a copy of the content on disk, runs the checker on named levels and looks for
// expected text in the problem lines it returns. MapOf and Child give references into a level's
// JSON, so a lambda passed to Edit can change one value in place. The order matters: the copy has
// to be fresh, then the allowances are written, then the fault goes in, and Check comes last
// because it reads the files as they stand. The fault table renews the copy for each row, while
// the allowance test works on one copy throughout.
json& MapOf(json& level) {
  return level["objects"][0]["components"][0];
}
// Takes the first child with that name. An unknown name gives a shared static value outside the
// level, so a write to it leaves the level unchanged.
json& Child(json& level, const std::string& name) {
  for (json& c : level["objects"][0]["children"])
    if (c["name"] == name) return c;
  static json none;
  return none;
}

class DesignRulesTest : public test::CheckedContent {
 protected:
  // The solver searches `searched` and the framing rules play `framed`.
  std::vector<std::string> Check(std::vector<std::string> searched,
                                 std::vector<std::string> framed = {}) const {
    // With both switches set the lists are exact: an empty one means no level is searched or
    // played, which keeps a fault that needs only one kind of rule quick.
    CheckOptions options;
    options.searchOnly = true;
    options.searched = std::move(searched);
    options.framedOnly = true;
    options.framed = std::move(framed);
    return RunChecker(options);
  }
  void Allow(const json& allowances) const { Write("design_allow.json", {{"allowances", allowances}}); }
  static std::string Lines(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
  }
  // The part has to lie within a single problem line; text running over two lines is not found.
  static bool Has(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems)
      if (p.find(part) != std::string::npos) return true;
    return false;
  }
};

// The levels of the play list in order, as the scene names them.
std::vector<std::string> PlayList(const json& scene) {
  // Entries are references with a leading mark, so "@levels/twin.json" becomes "levels/twin.json",
  // the form that Edit and the problem lines use.
  std::vector<std::string> out;
  for (const json& o : scene["objects"])
    for (const json& c : o.value("components", json::array()))
      if (c.value("type", "") == "MapManager")
        for (const json& m : c["maps"]) out.push_back(m.get<std::string>().substr(1));
  return out;
}

struct Fault {
  const char* what;
  // Puts the fault in; answers the levels the solver searches.
  std::function<std::vector<std::string>()> change;
  // Empty when the rule under test needs no level played.
  std::vector<std::string> framed;
  std::string expected;  // a part of one problem line
};

TEST_F(DesignRulesTest, EachRuleReportsTheLevelThatBreaksIt) {
  const std::vector<std::string> list = PlayList(Read("scene.json"));
  // The breather fault below indexes entries 4 and 5, so the list needs at least six.
  ASSERT_GT(list.size(), 5u);
  const Fault faults[] = {
      {"a mechanic of the recorded solution that a win does without",
       [this] {
         Edit("levels/fire_01.json",
              [](json& l) { Child(l, "Apple")["override"][""]["Prop"]["weight"] = 80; });
         return std::vector<std::string>{"levels/fire_01.json"};  // the apple alone wins
       },
       {},
       "levels/fire_01.json:/objects/0: [mechanic-needed] the recorded solution uses 'drill' but the level "
       "is won "
       "without it (Apple->scale)"},
      {"a plain sum past the introduction, unmarked",
       [this] {
         Edit("levels/level03.json", [](json& l) { MapOf(l).erase("breather"); });
         return std::vector<std::string>{"levels/level03.json"};
       },
       {},
       "levels/level03.json:/objects/0/components/0/passLevelCondition: [breather] scale moves alone win it"},
      {"two breathers in a row",
       [this, &list] {
         // Neighbours in play order. The later one, list[5], is expected to carry the report, and
         // the marks alone break the rule, so nothing is searched.
         for (size_t i : {4, 5}) Edit(list[i], [](json& l) { MapOf(l)["breather"] = true; });
         return std::vector<std::string>{};
       },
       {},
       list[5] +
           ":/objects/0/components/0/breather: [breathers-in-a-row] this breather comes right after the "
           "breather " +
           list[4]},
      {"a level with the props and the shape of solution of another",
       [this] {
         // The twin is appended to the play list, so it comes after the level it copies and is the
         // one reported. Both are searched because the rule compares their shortest solutions.
         Write("levels/twin.json", Read("levels/liquid_01_pour.json"));
         Edit("scene.json", [](json& s) {
           for (json& o : s["objects"]) {
             // Indexing a missing key of a mutable JSON object inserts a null, which would change
             // scene objects that have no components.
             if (!o.contains("components")) continue;
             for (json& comp : o["components"])
               if (comp.value("type", "") == "MapManager") comp["maps"].push_back("@levels/twin.json");
           }
         });
         return std::vector<std::string>{"levels/liquid_01_pour.json", "levels/twin.json"};
       },
       {},
       "levels/twin.json:/objects/0: [same-puzzle] the same puzzle as levels/liquid_01_pour.json: the same "
       "props "
       "(Water, Water_Mid) and the same shortest solution (pour, scale)"},
      {"a prop on the line between a glass and the glass it pours into",
       [this] {
         Edit("levels/liquid_01_pour.json", [](json& l) {
           // Both glasses stand at z = 12.9, and the apple goes midway between them: (11.2 + 8.8)
           // / 2 = 10.0.
           Child(l, "Water")["position"] = {11.2, 4.5, 12.9};
           Child(l, "Water_Mid")["position"] = {8.8, 4.5, 12.9};
           // The added prop brings an entry in propsPos and one in propsRotate along with its
           // child object.
           MapOf(l)["propsPos"].push_back({10.0, 4.66, 16.2});
           MapOf(l)["propsRotate"].push_back({0, 0, 0});
           l["objects"][0]["children"].push_back(json::parse(
               R"({"prefab": "prefabs/apple.json", "name": "Apple", "position": [10.0, 4.5, 12.9],
                   "override": {"": {"Prop": {"id": 2, "weight": 10}}}})"));
         });
         return std::vector<std::string>{};
       },
       {"levels/liquid_01_pour.json"},
       "[drag-path] the straight drag of 'Water_Mid' to 'Water' at 4:3, 16:9, 2:1, 19.5:9, 20:9: it touches "
       "'Apple' first, which stops the drag"},
      {"a prop drawn too small to read",
       [this] {
         Edit("levels/level00.json", [](json& l) { Child(l, "Apple")["scale"] = {0.4, 0.4, 0.4}; });
         return std::vector<std::string>{};
       },
       {"levels/level00.json"},
       "levels/level00.json:/objects/0/children/0: [prop-size] 'Apple' at rest at 4:3, 16:9, 2:1, 19.5:9, "
       "20:9: it "
       "is drawn"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    TearDown();  // a fresh copy for each fault
    SetUp();
    // Has to follow SetUp, whose new copy would otherwise bring back the shipped allowances, and
    // one of those could hide the fault.
    Allow(json::array());
    const std::vector<std::string> searched = f.change();
    const std::vector<std::string> problems = Check(searched, f.framed);
    // Only the expected line is looked for, since a fault may break other rules too; a miss does
    // not stop the remaining faults.
    EXPECT_TRUE(Has(problems, f.expected)) << "expected a line with: " << f.expected << "\ngot:\n"
                                           << Lines(problems);
  }
}

// The allowance lets one level off one rule; the same level still answers to
// the others, and an allowance it no longer needs, or that names nothing, is
// a problem of its own.
TEST_F(DesignRulesTest, AnAllowanceCoversOneRuleOfOneLevelWhileItIsNeeded) {
  // Entry 0 is the one still needed. Entries 1 to 4 each go wrong in their own way, and their
  // index appears in the expected pointer, so reordering them breaks the checks below.
  Allow(json::parse(R"([
      {"level": "levels/level05.json", "rule": "breather", "reason": "a plain sum, to be reworked"},
      {"level": "levels/liquid_01_pour.json", "rule": "breather", "reason": "needs pour: no longer broken"},
      {"level": "levels/no_such_level.json", "rule": "same-puzzle", "reason": "gone"},
      {"level": "levels/level05.json", "rule": "too-hard", "reason": "no such rule"},
      {"level": "levels/level06.json", "rule": "breather"}])"));
  // Both levels are searched so that the breather rule has a result for each: one still breaks it,
  // the other holds it.
  const std::vector<std::string> problems = Check({"levels/level05.json", "levels/liquid_01_pour.json"});
  // Checks for this one line rather than an empty list, because the other four entries are meant
  // to cause problems.
  EXPECT_FALSE(Has(problems, "levels/level05.json:/objects/0/components/0/passLevelCondition: [breather]"))
      << Lines(problems);
  for (const char* expected : {
           "design_allow.json:/allowances/1: levels/liquid_01_pour.json now holds 'breather'; remove this "
           "allowance",
           "design_allow.json:/allowances/2: levels/no_such_level.json is no level of the play list",
           "design_allow.json:/allowances/3/rule: 'too-hard' is no design rule; expected one of "
           "mechanic-needed",
           "design_allow.json:/allowances/4: expected a \"level\"",
       })
    EXPECT_TRUE(Has(problems, expected)) << "expected a line with: " << expected << "\ngot:\n"
                                         << Lines(problems);
}

}  // namespace
}  // namespace tare
