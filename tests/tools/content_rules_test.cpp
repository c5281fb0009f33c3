// The content checker's game rules, on a copy of the shipped content with
// one fault put in at a time.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/CheckedContent.h"

namespace tare {
namespace {

using nlohmann::json;

// The tests share one path: the base class copies the content for each test, Edit or Write changes
// a file in that copy, and Check loads the copy and returns its problem lines, in which the test
// looks for the expected text.
class ContentRulesTest : public test::CheckedContent {
 protected:
  // Runs the game's rules as the checker does. The solver searches only the
  // listed levels (`tare --check content` in `make test` searches the
  // shipped set), and the cue recipes are made only when asked.
  std::vector<std::string> Check(std::vector<std::string> searched = {}, bool makeSounds = false) const {
    CheckOptions options;
    // With searchOnly set, an empty list means that no level is searched, which is the default and
    // keeps most checks quick.
    options.searchOnly = true;
    options.searched = std::move(searched);
    options.framedOnly = true;  // tests/tools/framing_rules_test.cpp plays the levels
    options.soundsReadOnly = !makeSounds;
    return RunChecker(options);
  }
};

// Returns a reference into `scene`, so that a change made through it reaches the file Edit writes
// back. Only the top-level objects are looked through, and the first with the name is taken.
json& SceneObject(json& scene, const std::string& name) {
  for (json& o : scene["objects"])
    if (o["name"] == name) return o;
  // A name that isn't found gives this value outside the scene. An edit made on it leaves the file
  // as it was, so the case fails for want of its problem line.
  static json none;
  return none;
}

// Relies on the layout of the level files: one root object first, with the map component first on
// it. The expected pointers that begin /objects/0/components/0 follow from the same layout.
json& MapOf(json& level) {
  return level["objects"][0]["components"][0];
}
// `child` is an index into the root's children, in file order. Indexing a mutable json creates
// missing keys, so a level that overrides nothing on that child yet gains the entry.
json& PropOverride(json& level, size_t child) {
  return level["objects"][0]["children"][child]["override"][""]["Prop"];
}

// The baseline for the tests below: since the unedited copy reports nothing, a problem found after
// an edit is due to that edit.
TEST_F(ContentRulesTest, ShippedContentHolds) {
  const std::vector<std::string> problems = Check();
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

// One row of the table: `change` is applied to `file`, a path relative to the content folder, and
// `expected` must then occur in some problem line. `what` only labels the failure output.
struct Fault {
  const char* what;
  const char* file;
  std::function<void(json&)> change;
  const char* expected;  // a part of one problem line
  bool search = false;   // the rule needs the solver's search of `file`
};

// Each row is independent of the others, because the loop at the end starts from a new copy every
// time. A new rule is covered by adding a row.
TEST_F(ContentRulesTest, ReportsEachFaultWithFileAndPointer) {
  const Fault faults[] = {
      {"parallel arrays differ", "levels/level03.json", [](json& l) { MapOf(l)["propsRotate"].erase(0); },
       "levels/level03.json:/objects/0/components/0/propsRotate: propsRotate has 3 entries and propsPos 4"},
      {"id beyond the layout", "levels/level03.json", [](json& l) { PropOverride(l, 2)["id"] = 9; },
       "levels/level03.json:/objects/0/children/2/override//Prop/id: prop 'Shoe' has id 9"},
      {"weight above its maximum", "levels/level01.json",
       [](json& l) { PropOverride(l, 0)["weight"] = 2000; },
       "prop 'Book' weighs 2000, outside its bounds [0, 1000]"},
      {"bounds the wrong way round", "levels/level01.json",
       [](json& l) {
         // Both bounds are written, so the case doesn't depend on what the prefab sets.
         PropOverride(l, 1)["minWeight"] = 500;
         PropOverride(l, 1)["maxWeight"] = 100;
       },
       "prop 'Cup' has minWeight 500 above maxWeight 100"},
      {"a badge label written in the level", "levels/level01.json",
       [](json& l) {
         // This key holds a slash, which a JSON pointer writes as ~1, hence
         // CanvasWeight~1text_Weight in the expected line.
         l["objects"][0]["children"][1]["override"]["CanvasWeight/text_Weight"] = {{"Text", {{"text", "50G"}}}};
       },
       "levels/level01.json:/objects/0/children/1/override/CanvasWeight~1text_Weight/Text/text: the weight "
       "badge's label text is set by the game"},
      {"props overlap at rest", "levels/level02.json",
       [](json& l) {
         // Child 1 is the one moved, yet the problem is expected at child 0: an overlap is
         // reported at the first of the pair.
         l["objects"][0]["children"][1]["position"] = {9.2, 4.5, 13.4};
       },
       "levels/level02.json:/objects/0/children/0: at rest the trigger of 'Jar' overlaps that of 'Pear'"},
      {"prop inside the scale's trigger", "levels/level00.json",
       [](json& l) {
         l["objects"][0]["children"][0]["position"] = {10, 4.5, 15.2};
       },
       "at rest the trigger of 'Apple' overlaps the scale's trigger"},
      {"solution names no object", "levels/level01.json",
       [](json& l) { MapOf(l)["solution"] = json::parse(R"([["Spoon", "scale"]])"); },
       "components/0/solution/0/0: 'Spoon' names no object of the level"},
      {"solution names a scene object", "levels/level01.json",
       [](json& l) { MapOf(l)["solution"] = json::parse(R"([["Book", "Plate"]])"); },
       "solution/0/1: 'Plate' names the scene's 'ElectronicScale/Plate'"},
      {"prop name shared with the scene", "levels/level00.json",
       [](json& l) {
         // The solution is rewritten along with the name. Otherwise its move would still use the
         // old name and fail as unknown instead of ambiguous.
         l["objects"][0]["children"][0]["name"] = "Body";
         MapOf(l)["solution"] = json::parse(R"([["Body", "scale"]])");
       },
       "'Body' names more than one object"},
      {"malformed move", "levels/level04.json",
       [](json& l) { MapOf(l)["solution"] = json::parse(R"([["Mug"], ["Can", "scale", -1]])"); },
       "solution/0: a move is [\"Mug\"]"},
      {"no solution", "levels/level04.json", [](json& l) { MapOf(l)["solution"] = json::array(); },
       "levels/level04.json:/objects/0/components/0/solution: the level has no recorded solution"},
      {"slot off the plate", "levels/level01.json",
       [](json& l) {
         MapOf(l)["propsPos"][0] = {12, 4.66, 15.7};
       },
       "propsPos/0: slot (12, 4.66, 15.7) is off the scale's plate"},
      {"slots overlap", "levels/level01.json",
       [](json& l) { MapOf(l)["propsPos"][1] = MapOf(l)["propsPos"][0]; },
       "on the scale 'Book' (slot 0) and 'Cup' (slot 1) overlap"},
      {"loop index past the list", "scene.json",
       [](json& s) {
         json& maps = SceneObject(s, "MapManager")["components"][0];
         // With n templates the valid indexes are 0 to n - 1, so n is the smallest wrong one. The
         // expected text stops before the upper bound because that changes with the list.
         maps["noJoinInCirc"] = maps["maps"].size();  // one past the last, however long the list
       },
       "templates; expected an index from 0 to"},
      {"a cue without an entry", "scene.json",
       [](json& s) {
         json& cues = SceneObject(s, "AudioManager")["components"][0]["audioTypes"];
         // The size is read again on each round, so the index stays within the list after an
         // erase.
         for (size_t i = 0; i < cues.size(); ++i)
           if (cues[i]["name"] == "Win") cues.erase(i);
       },
       "scene.json:/objects/0/components/0/audioTypes: has no entry named 'Win'"},
      {"a clip without a recipe", "audio/cues.json", [](json& c) { c.erase("Fix"); },
       "plays the clip 'Fix', which has no recipe in audio/cues.json"},
      {"a malformed recipe", "audio/cues.json",
       [](json& c) {
         // The whole recipe is replaced, leaving a kind and no duration.
         c["Fix"] = {{"kind", "click"}};
       },
       "audio/cues.json:/Fix/duration: missing; expected the clip's length in seconds"},
      {"a recipe that sounds of nothing", "audio/cues.json",
       [](json& c) {
         // The recipe keeps all its parts and only its sum is silent, so this row needs the sounds
         // to be made, which the loop requests for files under audio/.
         for (json& layer : c["Fix"]["layers"]) layer["gain"] = 0;
       },
       "audio/cues.json:/Fix/layers: the layers add up to silence"},
      {"a chord tone past any octave", "audio/music.json", [](json& m) { m["chords"]["I"][1] = 7e16; },
       "audio/music.json:/chords/I/1: 7e+16 is out of range; expected -24 to 36"},
      {"tagged without a prop", "prefabs/prop_box.json",
       [](json& p) { p["objects"][0]["children"][0]["tag"] = "Prop"; },
       "prefabs/prop_box.json:/objects/0/children/0: 'Mesh' is tagged Prop but has no Prop component"},
      {"a prop without the tag", "prefabs/prop_coin.json", [](json& p) { p["objects"][0]["tag"] = ""; },
       "the root 'Prop' carries a Prop but is not tagged Prop"},
      {"the scale tagged as a prop", "scene.json",
       [](json& s) { SceneObject(s, "ElectronicScale")["tag"] = "Prop"; },
       "the scale 'ElectronicScale' is tagged Prop"},
      {"a view that looks level", "scene.json",
       [](json& s) {
         SceneObject(s, "BigScenery")["components"][0]["cameraRotate"][1] = {0, 0, 0};
       },
       "cameraRotate/1: the view (0, 0, 0) looks level"},
      {"an unset manager reference", "scene.json",
       [](json& s) { SceneObject(s, "GameManager")["components"][0].erase("player"); },
       "scene.json:/objects/1/components/0/player: GameManager.player of 'GameManager' is not set"},
      {"a boil that overshoots the minimum", "levels/liquid_06_burner.json",
       [](json& l) {
         json& water = l["objects"][0]["children"][0]["override"][""]["Water"];
         water["weightReduce_AlcoholBurner"] = 600;  // one boil takes 500 to -100
       },
       "levels/liquid_06_burner.json:/objects/0: the weight of 'Water' can fall to -100 (moves: "
       "Water->AlcoholBurner); give it a higher minWeight or a smaller amount",
       true},
      {"a target no move reaches", "levels/level01.json",
       [](json& l) { MapOf(l)["passLevelCondition"] = 120; },
       "levels/level01.json:/objects/0/components/0/passLevelCondition: no sequence of moves reaches the "
       "target",
       true},
      {"a recorded solution that does not win", "levels/level03.json",
       [](json& l) { MapOf(l)["solution"] = json::parse(R"([["Teapot", "scale"], ["Shoe", "scale"]])"); },
       "solution: the recorded solution does not win", true},
      {"a recorded solution longer than the shortest", "levels/level02.json",
       [](json& l) {
         // The last two moves are the shortest solution named in the expected line; the two Brick
         // moves before them make it 4 instead of 2.
         MapOf(l)["solution"] =
             json::parse(R"([["Brick", "scale"], ["Brick", "Brick"], ["Jar", "scale"], ["Pear", "scale"]])");
       },
       "the recorded solution takes 4 moves but 2 suffice (Jar->scale, Pear->scale)", true},
      {"every prop on the scale makes the target", "levels/level03.json",
       [](json& l) {
         // Target and solution are changed together, so the recorded moves put all four props on
         // the scale and arrive at 480. The row leaves `search` off, so this rule must report
         // without the solver.
         MapOf(l)["passLevelCondition"] = 480;
         MapOf(l)["solution"] =
             json::parse(R"([["Teapot", "scale"], ["Vase", "scale"], ["Shoe", "scale"], ["Coin", "scale"]])");
       },
       "levels/level03.json:/objects/0/components/0/passLevelCondition: every prop on the scale makes the "
       "target 480"},
      {"a level past the props the checker proves", "levels/level00.json",
       [](json& l) {
         // The level counts one prop of its own, and 64 copies bring it to 65, one above the
         // limit. The copies lie on top of each other, which may add other problem lines; the loop
         // accepts those.
         for (int i = 0; i < 64; ++i) l["objects"][0]["children"].push_back(l["objects"][0]["children"][0]);
       },
       "levels/level00.json:/objects/0: the level holds 65 props (hidden pieces included), more than the 64 "
       "the "
       "checker can prove a level with"},
      {"a level whose states outrun the solver's budget", "levels/level03.json",
       [](json& l) {
         // Fourteen more props that can each be on or off the scale give 2^14 = 16384
         // combinations, and the level's own four multiply that by 16, far beyond the budget of
         // 20000.
         for (int i = 0; i < 14; ++i) {
           json apple = l["objects"][0]["children"][0];
           apple["name"] = "Pebble" + std::to_string(i);
           // Powers of two, 1 to 8192, give every subset of the pebbles a different total, so no
           // two combinations weigh the same.
           apple["override"][""]["Prop"]["weight"] = 1 << i;
           l["objects"][0]["children"].push_back(apple);
         }
         // The pebbles add up to 16383, far below this target, so no win can end the search before
         // the budget does.
         MapOf(l)["passLevelCondition"] = 1000000;
       },
       "levels/level03.json:/objects/0: the solver reached its budget of 20000 states after 20000 states "
       "without a "
       "win",
       true},
      {"audio manager after the game manager", "scene.json",
       [](json& s) { std::swap(s["objects"][0], s["objects"][1]); },
       "the AudioManager comes after the GameManager"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    // Called by hand within one test: TearDown deletes the edited copy before SetUp makes another
    // under a new name. The framework's own TearDown later removes the last one.
    TearDown();  // a fresh copy for each fault
    SetUp();
    Edit(f.file, f.change);
    // The costly parts run only where a row needs them: the solver on the row's own file when
    // `search` is set, and the sounds when the path starts with audio/. "audio/cues.json" makes
    // them, "scene.json" doesn't.
    const std::vector<std::string> problems =
        Check(f.search ? std::vector<std::string>{f.file} : std::vector<std::string>{},
              std::string(f.file).rfind("audio/", 0) == 0);
    std::string all;
    bool found = false;
    // One matching line is enough, since a single fault may break several rules. The lines are all
    // gathered to be shown on failure.
    for (const std::string& p : problems) {
      all += p + "\n";
      found = found || p.find(f.expected) != std::string::npos;
    }
    // An EXPECT, so that one failing row doesn't keep the rest from running.
    EXPECT_TRUE(found) << "expected a line with: " << f.expected << "\ngot:\n" << all;
  }
}

TEST_F(ContentRulesTest, ReportsALevelFileOutsideThePlayList) {
  // An exact copy of a level that passes, so the only thing wrong with it is that the play list
  // lacks it.
  Write("levels/level99.json", Read("levels/level00.json"));
  const std::vector<std::string> problems = Check();
  // Stops the test here on any other count, as the next lines read problems[0].
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("levels/level99.json:/: this level file is not in MapManager.maps", 0), 0u)
      << problems[0];
}

// Burnt wood and melted ice take new names in play; a recorded move may name
// them so (the replay proves it), the second of two as paths write it
// ("CharcoalHalf#2", as the solver prints it and the driver reads it), while
// any other unknown name stays a fault.
TEST_F(ContentRulesTest, AcceptsMovesThatNameObjectsByTheirNamesInPlay) {
  Edit("levels/level01.json", [](json& l) {
    // The first four moves use names that must be accepted, one with a path and one with a number.
    // The fifth, 'Charcoals', is one letter longer than an accepted name, so a mere prefix match
    // would be caught.
    MapOf(l)["solution"] = json::parse(R"([["Charcoal", "scale"], ["Level/CharcoalHalf", "scale"],
                                           ["CharcoalHalf#2", "scale"], ["Book", "Waterlogging"],
                                           ["Charcoals", "scale"]])");
  });
  // No level is searched here, so the moves needn't win or even be playable; only their names are
  // judged.
  const std::vector<std::string> problems = Check();
  ASSERT_EQ(problems.size(), 1u);
  // Index 4 is the fifth move, which with the count of one shows that moves 0 to 3 passed.
  EXPECT_NE(problems[0].find("solution/4/0: 'Charcoals' names no object of the level"), std::string::npos)
      << problems[0];
}

// A fixed partner (a burner) is tagged and carries a Prop for the contact
// protocol, but lies off the pick layer: it never reaches the scale, so its
// id needs no slot of its own. On the pick layer the same object is a prop
// like any other and its slot is checked.
TEST_F(ContentRulesTest, FixedPartnersOffThePickLayerNeedNoSlot) {
  // The same object is tried on layer 0, off the pick layer, and on layer 6, so the layer alone
  // decides the outcome.
  for (int layer : {0, 6}) {
    SCOPED_TRACE(layer);
    // Without a new copy the second round would add a second burner beside the first.
    TearDown();
    SetUp();
    Edit("levels/level01.json", [layer](json& l) {
      // Its id is 0, the slot 'Book' already has, so the two must clash as soon as the slot is
      // checked.
      l["objects"][0]["children"].push_back(json::parse(R"({"name": "AlcoholBurner", "tag": "Prop",
          "position": [10, 4.5, 18], "components": [
          {"type": "BoxCollider", "center": [0, 0.15, 0], "size": [0.4, 0.3, 0.4], "isTrigger": true},
          {"type": "Prop", "id": 0}]})"));
      l["objects"][0]["children"].back()["layer"] = layer;
    });
    const std::vector<std::string> problems = Check();
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    if (layer == 0) {
      EXPECT_TRUE(problems.empty()) << all;
    } else {
      // Exactly one problem: being on the pick layer must bring the slot clash and nothing else.
      ASSERT_EQ(problems.size(), 1u) << all;
      EXPECT_NE(problems[0].find("on the scale 'Book' (slot 0) and 'AlcoholBurner' (slot 0) overlap"),
                std::string::npos)
          << all;
    }
  }
}

}  // namespace
}  // namespace tare
