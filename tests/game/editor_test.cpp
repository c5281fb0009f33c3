// The level editor: its edits keep the draft within the link's bounds and
// the verdict follows every edit; the draft survives the panel; a play-test
// plays the level as it stands and leads back; a saved level is a content
// file in the canonical form with its solution.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/generator/CanonicalJson.h"
#include "game/editor/EditorPanel.h"
#include "game/editor/Links.h"
#include "tests/support/GameSession.h"

namespace tare {
namespace {

using nlohmann::json;
using test::Session;

std::string EditorDir(const std::string& name) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tare_editor_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int KindId(World& w, const char* name) {
  for (const editor::PropKind& k : editor::Links::Of(w).catalogue(w).kinds())
    if (k.name == name) return k.id;
  return 0;
}

// Four props and a target made with the panel's own edits, judged after
// each; then a play-test to the win and back, and a save on the desktop.
TEST(EditorPanel, MakesALevelPlayTestsItAndSavesIt) {
  const std::string dir = EditorDir("make");
  {
    test::SessionOptions o;
    o.level = "level00.json";
    o.afterLoad = [dir](World& w) { EditorPanel::SetSaveFolder(w, dir + "/content"); };
    Session s(dir, o);
    ASSERT_TRUE(s.booted());
    s.Send("wait 3.5");
    const json prefs = s.Send("state")["prefs"];
    s.Send("tap StartPanel/btn_Editor");
    s.Send("wait 2.5");
    ASSERT_EQ(s.Send("state")["panel"], "EditorPanel");
    EditorPanel* panel = EditorPanel::Of(s.world());
    editor::EditorSession& session = panel->session();
    ASSERT_TRUE(session.draft().props.empty());
    EXPECT_EQ(session.verdict().problem, editor::Problem::Code);
    World& w = s.world();
    const auto& cat = editor::Links::Of(w).catalogue(w);
    for (const char* name : {"Pumpkin", "Bottle", "Bowl", "Egg"})
      ASSERT_TRUE(session.Add(w, cat, KindId(w, name)));
    // The first free cells lie side by side: big props touch there.
    session.Select(0);
    session.MoveTo(w, cat, editor::CellAt(0, 0));
    for (int i = 1; i < 4; ++i) {
      session.Select(i);
      session.MoveTo(w, cat, editor::CellAt(4 * i, i == 3 ? 0 : 0));
    }
    session.Select(0);
    session.MoveTo(w, cat, editor::CellAt(0, 3));
    session.Select(1);
    session.SetWeight(w, cat, 200);
    session.Select(2);
    session.SetWeight(w, cat, 150);
    session.Select(3);
    session.SetWeight(w, cat, 40);
    session.Select(0);
    session.SetWeight(w, cat, 300);
    panel->Target(390 - session.draft().target);
    ASSERT_EQ(session.draft().target, 390);
    ASSERT_TRUE(session.verdict().playable())
        << editor::ProblemName(session.verdict().problem) << ": " << session.verdict().detail;
    EXPECT_EQ(session.verdict().analysis.shortest.size(), 3u);
    panel->Target(-380);  // 10: no sum of 300, 200, 150 and 40 makes it
    EXPECT_EQ(session.verdict().problem, editor::Problem::Unsolvable);
    panel->Target(380);
    ASSERT_TRUE(session.verdict().playable());

    s.Send("tap EditorPanel/btn_Test");
    s.Send("wait 3");
    json st = s.Send("state");
    ASSERT_EQ(st["mode"]["kind"], "test") << st.dump();
    EXPECT_EQ(st["level"]["target"], 390);
    for (const json& move : st["level"]["solution"])
      s.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
    s.Send("wait 2");
    EXPECT_TRUE(s.Send("state")["views"]["win"].get<bool>());
    s.Send("tap btn_NextLevel");
    s.Send("wait 5");
    st = s.Send("state");
    EXPECT_EQ(st["panel"], "EditorPanel");
    EXPECT_TRUE(st["mode"].is_null());
    EXPECT_EQ(st["prefs"], prefs) << "the editor and its play-test never touch Map or Level";
    EXPECT_EQ(EditorPanel::Of(s.world())->session().draft().target, 390) << "the draft is kept";

    s.Send("tap EditorPanel/btn_Share");
    const std::string& shared = editor::Links::Of(s.world()).lastShared();
    EXPECT_EQ(shared, "https://tare.example.org/play/#" + session.Code());
    s.Send("tap EditorPanel/btn_Save");
    const std::string file = panel->savedFile();
    ASSERT_FALSE(file.empty());
    const std::string text = ReadAll(file);
    EXPECT_EQ(generator::CanonicalJson(nlohmann::ordered_json::parse(text)), text);
    EXPECT_NE(text.find("\"solution\""), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tare
