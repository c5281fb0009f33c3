/*
 * Checks how JSON content files become objects in a World, and how bad files are refused. The
 * first tests load one shared fixture scene and compare nested objects, prefab overrides,
 * references, templates and dumped fields with what the files say. The error tests load faulty
 * files and match each reported file, JSON pointer and message, then check that nothing half-built
 * stays behind. The last two write their own content to a temporary directory, because deep
 * nesting, FIFOs and oversized files are easier to generate than to store. Component types must be
 * registered before a loader reads a scene that uses them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using nlohmann::json;

using test::Label;
using test::LevelInfo;
using test::Linker;
using test::Prop;
using test::Spawner;

// Loads from the fixture directory in the source tree. The member order matters: the loader is
// constructed from the world and the registry, so both are declared before it and outlive it.
class ContentLoad : public ::testing::Test {
 protected:
  ContentLoad() : loader(world, registry, std::string(TARE_SOURCE_DIR) + "/tests/fixtures/content") {
    test::RegisterFixtureComponents(registry);
    // The counter is static and would otherwise carry its value from one test to the next in the
    // same process.
    Linker::creates = 0;
  }
  Object& Find(const std::string& path) {
    Object* o = world.FindByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Joins the loader's errors into one text, so that a failed load prints its reasons.
  std::string Errors() const {
    std::string out;
    for (const ContentError& e : loader.errors()) out += e.ToString() + "\n";
    return out;
  }
  World world;
  ComponentRegistry registry;
  ContentLoader loader;
};

// ---------------------------------------------------------------- loading

TEST_F(ContentLoad, BuildsNestedObjectsAndEveryFieldKind) {
  ASSERT_TRUE(loader.LoadScene("scene.json")) << Errors();
  ASSERT_EQ(world.roots().size(), 3u);  // the staging parent is gone
  Object& table = Find("Table");
  ASSERT_EQ(table.childCount(), 3u);
  EXPECT_EQ(table.child(0)->name, "Slot");
  EXPECT_NEAR(table.transform().localPosition().y, 4.5f, 1e-6);
  EXPECT_TRUE(table.activeInHierarchy());
  EXPECT_FALSE(Find("Shelf").activeSelf());

  // Two children of Shelf are named Item; the suffix #2 picks the second, and the plain name the
  // first.
  Prop& p = *Find("Shelf/Item#2").Get<Prop>();
  EXPECT_EQ(p.weight, 2);
  EXPECT_FLOAT_EQ(p.density, 0.5f);
  EXPECT_FALSE(p.movable);
  EXPECT_EQ(p.label, "second");
  EXPECT_EQ(p.offset, Vec3(1, 2, 3));
  EXPECT_NEAR(p.tint.r, 1.f, 1e-6);
  // The alpha is authored as a byte and read as a fraction: 128 of 255 is about 0.502.
  EXPECT_NEAR(p.tint.a, 128.f / 255.f, 1e-6);
  EXPECT_EQ(p.extra, json::parse(R"({"any": [1, "two"]})"));
  EXPECT_EQ(p.ids, (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(p.range.min, 1);
  EXPECT_EQ(p.range.max, 9);
  // Array elements resolve relative and scene paths alike.
  ASSERT_EQ(p.partners.size(), 2u);
  EXPECT_EQ(p.partners[0].get(), Find("Shelf/Item").Get<Prop>());
  EXPECT_EQ(p.partners[1].get(), &p);
}

TEST_F(ContentLoad, ResolvesForwardReferencesBeforeOnCreate) {
  ASSERT_TRUE(loader.LoadScene("scene.json")) << Errors();
  // Slot comes before Shelf in the file, and read its target in OnCreate.
  Linker& l = *Find("Table/Slot").Get<Linker>();
  EXPECT_EQ(l.target.get(), Find("Shelf/Item#2").Get<Prop>());
  // The 2 is the weight of Item#2, so the target's own fields were already filled when the hook
  // read them, not just the reference.
  EXPECT_EQ(l.seenInCreate, 2);
  // One call in total: the load neither skips the hook nor runs it twice for the same component.
  EXPECT_EQ(Linker::creates, 1);
}

TEST_F(ContentLoad, PrefabInstanceTakesOverridesAndExtras) {
  ASSERT_TRUE(loader.LoadScene("scene.json")) << Errors();
  Object& crate = Find("Table/Crate");
  EXPECT_EQ(crate.tag, "Heavy");
  EXPECT_EQ(crate.layer, 6);  // from the prefab
  EXPECT_EQ(crate.transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(crate.transform().localScale(), Vec3(2));
  // The instance's extra Label joins the prefab's Prop rather than replacing it. Children work
  // alike: the added Lid comes after the prefab's own child.
  ASSERT_EQ(crate.components().size(), 2u);
  EXPECT_EQ(crate.Get<Label>()->text, "extra");
  ASSERT_EQ(crate.childCount(), 2u);
  EXPECT_EQ(crate.child(1)->name, "Lid");

  Prop& prop = *crate.Get<Prop>();
  // The instance overrides the weight to 25; the template checked below still has the prefab's 10.
  EXPECT_EQ(prop.weight, 25);
  EXPECT_EQ(prop.partner.get(), Find("Shelf/Item").Get<Prop>());
  EXPECT_EQ(Find("Table/Crate/Badge/Text").Get<Label>()->text, "25");
  // The prefab's own reference points into the copy, its scene path at the scene.
  EXPECT_EQ(prop.badge.get(), Find("Table/Crate/Badge/Text").Get<Label>());
  EXPECT_EQ(prop.manager.get(), &Find("Manager"));
  // An override of a scene path wins over the prefab's.
  EXPECT_FALSE(Find("Table/Loose").Get<Prop>()->manager);

  // The template itself is untouched by the instance's overrides.
  Object* box = loader.LoadTemplate("prefabs/box.json");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTemplate());
  EXPECT_EQ(box->Get<Prop>()->weight, 10);
  // A template lives outside the scene, yet its scene path still resolves to the live Manager.
  EXPECT_EQ(box->Get<Prop>()->manager.get(), &Find("Manager"));
}

TEST_F(ContentLoad, TemplateFieldsLoadLevelsThatReachIntoTheScene) {
  ASSERT_TRUE(loader.LoadScene("scene.json")) << Errors();
  Spawner& s = *Find("Manager").Get<Spawner>();
  Object* level = s.level.get();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->isTemplate());
  EXPECT_FALSE(level->activeSelf());
  // Asking again by file name returns the same object, so a field and a direct call share one
  // template.
  EXPECT_EQ(level, loader.LoadTemplate("levels/level_a.json"));  // loaded once
  ASSERT_NE(s.info.get(), nullptr);
  // A field typed as a component can name a template file as well; it then points at that
  // component on the template's root.
  EXPECT_EQ(&s.info->object(), level);

  LevelInfo& info = *s.info;
  EXPECT_EQ(info.manager.get(), &Find("Manager"));
  EXPECT_EQ(info.self.get(), level);
  Object* second = level->FindChild("Props")->child(1);
  EXPECT_EQ(info.second.get(), second->Get<Prop>());
  // A reference between two siblings inside the level file stays within the template.
  EXPECT_EQ(second->Get<Prop>()->partner.get(), level->FindChild("Props")->child(0)->Get<Prop>());
  EXPECT_EQ(level->FindChild("Props")->child(0)->Get<Prop>()->weight, 40);

  // A copy of the level points inside itself and still at the scene.
  Object& copy = world.Instantiate(*level);
  // Instantiate has to tell two kinds of reference apart: those into the copied tree move to the
  // copy, and those to objects outside it are kept. Without the first, the copy would act on the
  // template's props.
  LevelInfo& ci = *copy.Get<LevelInfo>();
  EXPECT_EQ(ci.second.get(), copy.FindChild("Props")->child(1)->Get<Prop>());
  EXPECT_EQ(ci.manager.get(), &Find("Manager"));
}

TEST_F(ContentLoad, DumpFieldsWritesPathsAndTemplateFiles) {
  ASSERT_TRUE(loader.LoadScene("scene.json")) << Errors();
  // References are written as scene paths, so the dump can be compared as plain JSON without
  // object addresses.
  const json crate = DumpFields(*Find("Table/Crate").Get<Prop>());
  EXPECT_EQ(crate["weight"], 25);
  EXPECT_EQ(crate["partner"], "Shelf/Item");
  EXPECT_EQ(crate["badge"], "Table/Crate/Badge/Text");
  EXPECT_EQ(crate["manager"], "Manager");
  // No range is expected for the crate, and the field is still dumped, with zeros, instead of
  // being left out.
  EXPECT_EQ(crate["range"], json::parse(R"({"min": 0, "max": 0})"));
  EXPECT_TRUE(DumpFields(*Find("Table/Loose").Get<Prop>())["manager"].is_null());
  const json spawner = DumpFields(*Find("Manager").Get<Spawner>());
  // A template has no scene path, so its file is written after an @. The object field and the
  // component field give the same text, since both lead to the same file.
  EXPECT_EQ(spawner, json::parse(R"({"level": "@levels/level_a.json", "info": "@levels/level_a.json"})"));
}

// ---------------------------------------------------------------- errors

struct Expected {
  // The file that holds the mistake, which can be a prefab rather than the scene being loaded.
  std::string file;
  // A JSON pointer into that file; "/" stands for errors about the document as a whole.
  std::string path;
  // Fragments that must all occur in the message, in any order, so the exact wording can change
  // around them.
  std::vector<std::string> says;
};

// One scene to load and the full set of errors it must give: an error too many fails the case just
// as a lacking one does.
struct ErrorCase {
  std::string scene;
  std::vector<Expected> errors;
};

// Some scenes hold several mistakes, such as the six in wrong_types.json, to show that loading
// goes on after the first and reports them together. In the pointers ~1 is the standard escape for
// a slash inside a key, so Badge~1Text is the single key "Badge/Text", and two slashes in a row
// enclose an empty key.
const ErrorCase kErrorCases[] = {
    {"errors/unknown_field.json",
     {{"errors/unknown_field.json",
       "/objects/0/components/0/wieght",
       {"unknown field 'wieght'", "weight, density"}}}},
    {"errors/unknown_type.json",
     {{"errors/unknown_type.json",
       "/objects/0/children/1/components/0/type",
       {"unknown component type 'Prap'", "known: Prop"}}}},
    {"errors/wrong_types.json",
     {{"errors/wrong_types.json", "/objects/0/components/0/weight", {"expected an integer", "got \"3\""}},
      {"errors/wrong_types.json", "/objects/0/components/0/label", {"expected a string"}},
      {"errors/wrong_types.json", "/objects/0/components/0/tint", {"expected a color"}},
      {"errors/wrong_types.json", "/objects/1/components/0/weight", {"expected an integer", "got 1.5"}},
      {"errors/wrong_types.json", "/objects/1/components/0/offset", {"expected an array of 3 numbers"}},
      {"errors/wrong_types.json", "/objects/1/components/0/range/min", {"expected an integer"}}}},
    {"errors/unresolved.json",
     {{"errors/unresolved.json",
       "/objects/0/components/1/partner",
       {"a path to an object with a Prop component", "'Nope/Child' names none"}}}},
    {"errors/lacking.json",
     {{"errors/lacking.json",
       "/objects/0/components/0/partner",
       {"a path to an object with a Prop component", "'B' has Label"}}}},
    {"errors/escape.json",
     {{"errors/escape.json", "/objects/0/prefab", {"inside the content root", "'..'"}},
      {"errors/escape.json", "/objects/1/components/0/level", {"inside the content root", "absolute"}}}},
    {"../scene.json", {{"../scene.json", "/", {"inside the content root"}}}},
    {"errors/missing_prefab.json",
     {{"errors/missing_prefab.json",
       "/objects/0/children/0/prefab",
       {"regular file", "'prefabs/nope.json'"}}}},
    {"errors/invalid.json", {{"errors/invalid.json", "/", {"valid JSON", "line 2"}}}},
    {"errors/bad_prefab.json",
     {{"prefabs/bad_field.json", "/objects/0/components/0/txt", {"unknown field 'txt' of Label", "text"}}}},
    {"errors/cycle.json",
     {{"prefabs/self.json", "/objects/0/children/0/prefab", {"does not contain itself"}}}},
    {"errors/deferred_ref.json",
     {{"prefabs/bad_scene_ref.json", "/objects/0/components/0/manager", {"of the scene", "'/Nowhere'"}}}},
    {"errors/override.json",
     {{"errors/override.json", "/objects/0/colour", {"unknown key 'colour'", "override"}},
      {"errors/override.json", "/objects/0/override/Badge~1Nope", {"'Badge/Nope' names none"}},
      {"errors/override.json", "/objects/0/override/Badge~1Text/Prop", {"it has Label"}},
      {"errors/override.json", "/objects/0/override//Prop/wieght", {"unknown field 'wieght'"}}}},
};

TEST_F(ContentLoad, ErrorsNameFilePathAndExpectation) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.scene);
    // A new world and loader per case, so that neither errors nor leftover objects of one case
    // count in the next. The registry is shared, as the component types are the same.
    World w;
    ContentLoader l(w, registry, std::string(TARE_SOURCE_DIR) + "/tests/fixtures/content");
    EXPECT_FALSE(l.LoadScene(c.scene));
    std::string all;
    for (const ContentError& e : l.errors()) all += e.ToString() + "\n";
    EXPECT_EQ(l.errors().size(), c.errors.size()) << all;
    for (const Expected& want : c.errors) {
      // Looks the error up by file and pointer, so the order in which errors are reported does not
      // matter.
      const auto it = std::find_if(l.errors().begin(), l.errors().end(), [&](const ContentError& e) {
        return e.file == want.file && e.path == want.path;
      });
      if (it == l.errors().end()) {
        // Records the failure without leaving the test, and the continue keeps the end iterator
        // from being dereferenced below.
        ADD_FAILURE() << "no error at " << want.file << ":" << want.path << " in\n" << all;
        continue;
      }
      for (const std::string& s : want.says)
        EXPECT_NE(it->message.find(s), std::string::npos) << it->ToString();
    }
    // Nothing half-built stays, and no hook ran.
    EXPECT_TRUE(w.roots().empty());
    EXPECT_TRUE(w.templateRoots().empty());
    // Runs a frame so that a creation hook still queued by the failed load would fire and show in
    // the counter.
    w.Frame(0.01);
    EXPECT_EQ(Linker::creates, 0);
  }
}

TEST_F(ContentLoad, ErrorStringsReadFileThenPointerThenMessage) {
  EXPECT_FALSE(loader.LoadScene("errors/lacking.json"));
  ASSERT_EQ(loader.errors().size(), 1u);
  // Pins the whole string, where the table above checks only fragments of the message.
  EXPECT_EQ(loader.errors()[0].ToString(),
            "errors/lacking.json:/objects/0/components/0/partner: expected a path to an object with a Prop "
            "component; 'B' has Label");
}

TEST_F(ContentLoad, ComponentsCanBeAuthoredDisabled) {
  ASSERT_TRUE(loader.LoadScene("enabled.json")) << Errors();
  const auto& comps = Find("Off").components();
  // The first component is authored disabled; the second shows that the setting stays with its own
  // component.
  ASSERT_EQ(comps.size(), 2u);
  EXPECT_FALSE(comps[0]->enabled());
  EXPECT_TRUE(comps[1]->enabled());
  EXPECT_FALSE(loader.LoadScene("errors/enabled.json"));
  ASSERT_FALSE(loader.errors().empty());
  // The same loader has now done two loads, so the check takes the newest error from the back of
  // the list.
  EXPECT_EQ(loader.errors().back().path, "/objects/0/components/0/enabled");
  EXPECT_NE(loader.errors().back().message.find("true or false"), std::string::npos);
}

TEST_F(ContentLoad, AFailedSceneLeavesTheWorldAsItWas) {
  Object& before = world.CreateObject("Before");
  EXPECT_FALSE(loader.LoadScene("errors/override.json"));
  ASSERT_EQ(world.roots().size(), 1u);
  // Compares the address, so the object must be the very same one and not a rebuilt equal.
  EXPECT_EQ(world.roots()[0], &before);
  // The loader stays usable: a good scene loads afterwards.
  EXPECT_TRUE(loader.LoadScene("scene.json")) << Errors();
  // The object from before plus the three roots of the scene.
  EXPECT_EQ(world.roots().size(), 4u);
}

// Deep nesting is refused before the document is built whole (the loader
// recurses through objects and values), with the file and the pointer where
// the nesting passes the limit, from JSON text or MessagePack; so is a long
// chain of prefabs inside prefabs.
TEST_F(ContentLoad, DeepNestingIsRefusedWithFileAndPointer) {
  namespace fs = std::filesystem;
  // mkdtemp fills in the X's of this string in place, so it is the real directory path from then
  // on.
  std::string tmpl = (fs::temp_directory_path() / "tare-content-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string root = tmpl;
  fs::create_directory(root + "/prefabs");
  // Writes one file under the root. The stream is a temporary, so the file is closed before the
  // next statement reads it.
  const auto put = [&](const std::string& name, const std::string& text) {
    std::ofstream(root + "/" + name) << text;
  };

  const int arrays = 100000;  // 200 KB of brackets
  put("prefabs/arrays.json", "{\"objects\": [" + std::string(arrays, '[') + std::string(arrays, ']') + "]}");
  std::string children;  // 20 000 objects, each the only child of the one before
  // Each round opens an object and its children array, and the second loop closes them in turn, so
  // the text is valid JSON and only its depth is wrong. Each object adds two levels of nesting.
  for (int i = 0; i < 20000; ++i) children += "{\"name\": \"A\", \"children\": [";
  children += "{\"name\": \"A\"}";
  for (int i = 0; i < 20000; ++i) children += "]}";
  put("prefabs/children.json", "{\"objects\": [" + children + "]}");
  // The browser's data file holds its documents as MessagePack: the same
  // limits and pointers hold there, and a cut one is refused.
  const std::string key = "\x81\xa7objects";  // {"objects": ...
  // In MessagePack 0x91 opens an array of one element and 0x90 is an empty array. The document is
  // therefore whole, and depth is the only reason to refuse it.
  put("prefabs/packed.json", key + std::string(arrays, '\x91') + "\x90");
  // The map announces two entries but the bytes end after its first key. A hex escape runs on
  // through any hex digit, so the text after one must not start with such a letter; the n of name
  // is not one.
  put("prefabs/cut.json", key + "\x91\x82\xa4name");
  // Each file instances the next and the last is a plain object, so the chain has no cycle and
  // only its length can be refused. With 20 files it passes the limit of 16: chain0 is the first
  // file and chain15 the sixteenth, so the error lies at chain15's reference to chain16.
  const int chain = 20;
  for (int i = 0; i < chain; ++i)
    put("prefabs/chain" + std::to_string(i) + ".json",
        i + 1 < chain ? "{\"objects\": [{\"prefab\": \"prefabs/chain" + std::to_string(i + 1) + ".json\"}]}"
                      : "{\"objects\": [{\"name\": \"End\"}]}");

  World w;
  ContentLoader l(w, registry, root);
  EXPECT_EQ(l.LoadTemplate("prefabs/arrays.json"), nullptr);
  EXPECT_EQ(l.LoadTemplate("prefabs/children.json"), nullptr);
  EXPECT_EQ(l.LoadTemplate("prefabs/chain0.json"), nullptr);
  EXPECT_EQ(l.LoadTemplate("prefabs/packed.json"), nullptr);
  EXPECT_EQ(l.LoadTemplate("prefabs/cut.json"), nullptr);
  json doc;
  // Reads the document without building objects, so the depth limit must hold in the reading
  // itself.
  EXPECT_FALSE(l.ReadJson("prefabs/children.json", &doc));  // the checker's own reads too

  std::string arraysAt = "/objects";
  // The root object is level 1 and the objects array level 2, so each /0 goes one deeper: 63 of
  // them reach level 65, the first past the limit of 64.
  for (int i = 0; i < 63; ++i) arraysAt += "/0";
  std::string childrenAt = "/objects/0";
  // The first object is at level 3 and each /children/0 adds two levels, an array and an object: 3
  // + 31 * 2 = 65, again the first level refused.
  for (int i = 0; i < 31; ++i) childrenAt += "/children/0";
  const struct {
    const char* file;
    std::string pointer;
    const char* says;
  } expected[] = {
      {"prefabs/arrays.json", arraysAt, "at most 64 levels of nested arrays and objects"},
      {"prefabs/children.json", childrenAt, "at most 64 levels"},
      {"prefabs/chain15.json", "/objects/0/prefab", "nested at most 16 files deep"},
      {"prefabs/packed.json", arraysAt, "at most 64 levels of nested arrays and objects"},
      {"prefabs/cut.json", "/", "expected a whole MessagePack document"},
  };
  std::string all;
  // Cuts each error to 300 characters, because the pointers of deeply nested documents are long
  // and would swamp the failure output.
  for (const ContentError& e : l.errors()) all += e.ToString().substr(0, 300) + "\n";
  for (const auto& want : expected) {
    // Searches by file alone and takes the first match, since a file can be reported more than
    // once: children.json is read twice above.
    const auto it = std::find_if(l.errors().begin(), l.errors().end(),
                                 [&](const ContentError& e) { return e.file == want.file; });
    if (it == l.errors().end()) {
      ADD_FAILURE() << "no error in " << want.file << ":\n" << all;
      continue;
    }
    EXPECT_EQ(it->path, want.pointer) << all;
    EXPECT_NE(it->message.find(want.says), std::string::npos) << it->ToString();
  }
  // The refused templates, including the outer files of the chain, leave no partly built root
  // behind.
  EXPECT_TRUE(w.templateRoots().empty());
  fs::remove_all(root);
}

// Only a regular file of a bounded size is read: a FIFO in place of a level
// (which would hang the start and the tools) and a link to /dev/zero (which
// would fill the memory) are refused at once, each with its file and why,
// and so is a file past the bound. A link to a good file is followed.
TEST_F(ContentLoad, OnlyRegularFilesOfABoundedSizeAreRead) {
  namespace fs = std::filesystem;
  std::string root = (fs::temp_directory_path() / "tare-content-XXXXXX").string();
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  fs::create_directory(root + "/levels");
  // Nothing writes to this FIFO, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo((root + "/levels/fifo.json").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", root + "/levels/zero.json");
  std::ofstream(root + "/levels/good.json") << "{\"objects\": [{\"name\": \"Good\"}]}";
  fs::create_symlink(root + "/levels/good.json", root + "/levels/linked.json");
  // 5 << 20 is 5 MiB of x, past the 4 MiB bound. The text is otherwise valid JSON, so only its
  // size can be the reason for refusal.
  std::ofstream(root + "/levels/big.json") << "{\"objects\": [{\"name\": \"" << std::string(5 << 20, 'x') << "\"}]}";

  World w;
  ContentLoader l(w, registry, root);
  // Loads on another thread so that a blocked open can be noticed from here. The && chain stops at
  // the first wrong result, so later files are tried only while the earlier ones behave as
  // expected.
  auto loading = std::async(std::launch::async, [&] {
    return l.LoadTemplate("levels/fifo.json") == nullptr && l.LoadTemplate("levels/zero.json") == nullptr &&
           l.LoadTemplate("levels/big.json") == nullptr && l.LoadTemplate("levels/linked.json") != nullptr;
  });
  // On a timeout the FIFO is opened for writing to release the waiting reader. This has to come
  // before FAIL returns, because the destructor of a future from std::async waits for its thread
  // and would hang the test.
  if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ::close(::open((root + "/levels/fifo.json").c_str(), O_WRONLY | O_NONBLOCK));  // let it go
    FAIL() << "the loader waited on a FIFO";
  }
  // The thread has finished once get returns, so the loader's errors can be read here without a
  // lock.
  EXPECT_TRUE(loading.get());
  const struct {
    const char* file;
    const char* says;
  } expected[] = {{"levels/fifo.json", "is a FIFO, not a regular file"},
                  {"levels/zero.json", "is a character device, not a regular file"},
                  {"levels/big.json", "larger than 4 MiB"}};
  for (const auto& want : expected) {
    SCOPED_TRACE(want.file);
    const auto it = std::find_if(l.errors().begin(), l.errors().end(),
                                 [&](const ContentError& e) { return e.file == want.file; });
    ASSERT_NE(it, l.errors().end());
    // The file is refused before any of its content counts, so the pointer names the whole
    // document.
    EXPECT_EQ(it->path, "/");
    EXPECT_NE(it->message.find("expected a regular file of at most 4 MiB"), std::string::npos) << it->message;
    EXPECT_NE(it->message.find(want.says), std::string::npos) << it->message;
  }
  // One error per refused file, and none for the link to the good file.
  EXPECT_EQ(l.errors().size(), 3u);
  fs::remove_all(root);
}

}  // namespace
}  // namespace tare
