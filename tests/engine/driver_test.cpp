// The driver's line parser, and the driver answering every line of a small
// scene with one JSON object whatever bytes the line holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/Platform.h"
#include "tests/support/ScratchDir.h"

namespace tare {
namespace {

using nlohmann::json;

// Checks the driver's text commands at two levels. The first two tests call ParseDriverLine
// directly on tables of lines: accepted ones are compared field by field with a row of this
// struct, refused ones by a fragment of the error text. The last test boots a headless App on a
// scene written to a scratch directory and sends lines through Driver::Handle, so that parsing,
// execution and the JSON reply are exercised together. Its lines share one world, so their effects
// add up.
struct Accepted {
  const char* line;
  const char* name;
  std::vector<std::string> words;
  int frames;
  double seconds;
  Vec2 point;
};

// Rows also pin the values a command gets when its line leaves them out: frames is 1, so a bare
// "step" means one frame while "step 0" stays 0, and a drag without a time takes 0.3 seconds. A
// trailing carriage return counts as white space.
TEST(DriverLine, ReadsWordsQuotesAndDecimalNumbers) {
  const Accepted cases[] = {
      {"step", "step", {}, 1, 0, {}},
      {"  step   16  ", "step", {}, 16, 0, {}},
      {"step 0\r", "step", {}, 0, 0, {}},
      {"wait 1.5", "wait", {}, 1, 1.5, {}},
      {"wait 2e-1", "wait", {}, 1, 0.2, {}},
      {"press -20 1e3", "press", {}, 1, 0, {-20, 1000}},
      {"move\t.5 7.", "move", {}, 1, 0, {0.5, 7}},
      {"drag Coin scale", "drag", {"Coin", "scale"}, 1, 0.3, {}},
      {"drag \"Main Camera\" scale 2", "drag", {"Main Camera", "scale"}, 1, 2, {}},
      {"tap \"Directional Light\"", "tap", {"Directional Light"}, 1, 0, {}},
      {"inspect \"say \\\"hi\\\" \\\\ there\"", "inspect", {"say \"hi\" \\ there"}, 1, 0, {}},
      {"inspect \"Level/CocoHalf#2\"", "inspect", {"Level/CocoHalf#2"}, 1, 0, {}},
      {"screenshot \"/tmp/a b/shot.png\"", "screenshot", {"/tmp/a b/shot.png"}, 1, 0, {}},
      {"tap caf\xC3\xA9", "tap", {"caf\xC3\xA9"}, 1, 0, {}},
      {"key M down", "key", {"M"}, 1, 0, {}},
      {"release", "release", {}, 1, 0, {}},
      {"cancel", "cancel", {}, 1, 0, {}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.line);
    DriverCommand cmd;
    std::string error;
    // Stops the test at the first refused line, since the comparisons below mean nothing unless
    // cmd was filled.
    ASSERT_TRUE(ParseDriverLine(c.line, &cmd, &error)) << error;
    EXPECT_EQ(cmd.name, c.name);
    EXPECT_EQ(cmd.words, c.words);
    EXPECT_EQ(cmd.frames, c.frames);
    EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds);
    // Exact equality works because the points in the table, such as 0.5 and 7, have exact binary
    // forms.
    EXPECT_EQ(cmd.point, c.point);
  }
}

TEST(DriverLine, RefusesWhatItCannotReadExactly) {
  const struct {
    // A std::string with an explicit length, because one row holds a zero byte: its 20 bytes have
    // the zero at offset 17, where a plain C string would end.
    std::string line;
    const char* errorHas;
  } cases[] = {
      {"step 0x10", "whole number of frames"},
      {"step 1.0", "whole number of frames"},
      {"step -1", "whole number of frames"},
      {"step 10000001", "whole number of frames"},
      {"step 3 4", "takes at most 1 argument (step N), got 2"},
      {"state now", "takes at most 0 arguments"},
      {"quit please", "takes at most 0 arguments"},
      {"tap Main Camera", "quote a name that holds spaces, like \"Main Camera\""},
      {"wait inf", "wait wants seconds"},
      {"wait nan", "wait wants seconds"},
      {"wait 0x1p3", "wait wants seconds"},
      {"wait 100001", "wait wants seconds"},
      {"move 1e300 1e300", "decimal numbers from -100000 to 100000"},
      {"press 100001 5", "decimal numbers from -100000 to 100000"},
      {"press 5", "press wants X Y"},
      {"drag Coin", "drag wants FROM TO"},
      {"drag a b 61", "between 0 and 60"},
      {"tap", "tap wants a NAME"},
      {"tap \"\"", "tap wants a NAME"},
      {"key M sideways", "key wants K down|up"},
      {"tap \"Main Camera", "never closed"},
      {"tap Main\"Camera\"", "may only open a word"},
      {"tap \"Main\"Camera", "must end at white space"},
      {"fly 3", "unknown command 'fly'"},
      {"\xff", "not valid UTF-8 (byte 0xFF at offset 0)"},
      {"tap \xff", "not valid UTF-8 (byte 0xFF at offset 4)"},
      {"tap \xC3", "not valid UTF-8"},
      {"tap \xC0\xAF", "not valid UTF-8"},      // an overlong '/'
      {"tap \xED\xA0\x80", "not valid UTF-8"},  // a surrogate
      {"tap \xF4\x90\x80\x80", "not valid UTF-8"},
      {std::string("screenshot /tmp/a\0/b", 20), "control character 0x00 at offset 17"},
      {"tap a\x1b[2J", "control character 0x1B"},
      {"tap \"L\x0cvel\"", "control character 0x0C"},
      {"", "empty command"},
  };
  for (const auto& c : cases) {
    // Some rows are not valid UTF-8, on which dump throws by default; the replace handler keeps
    // the trace printable.
    SCOPED_TRACE(json(c.line).dump(-1, ' ', true, json::error_handler_t::replace));
    DriverCommand cmd;
    std::string error;
    EXPECT_FALSE(ParseDriverLine(c.line, &cmd, &error));
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
  }
}

// Every line, whatever its bytes, gets one answer that is a JSON object with
// "ok"; names with spaces are reached in quotes.
TEST(DriverAnswers, EveryLineGetsOneJsonAnswer) {
  namespace fs = std::filesystem;
  // Declared before app, so it is destroyed after it and the directory outlives its user.
  const test::ScratchDir scratch("driver");
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "content");
  // The temporary stream closes at the end of this statement, so the scene is fully on disk before
  // Boot.
  std::ofstream(dir / "content" / "scene.json") << R"({"objects":[
      {"name":"Main Camera","position":[0,0,-5],"components":[{"type":"Camera"}]},
      {"name":"Box","components":[{"type":"BoxCollider"}]}]})";
  LaunchOptions o;
  o.headless = o.driver = o.noGl = true;
  o.contentDir = (dir / "content").string();
  o.dataDir = (dir / "data").string();
  GameHooks hooks;
  hooks.clipRecipes.clear();
  App app(o, hooks);
  ASSERT_TRUE(app.Boot());
  Driver driver(app);
  const struct {
    std::string line;
    bool ok;
  } cases[] = {
      {"inspect \"Main Camera\"", true},
      {"tap Box", true},
      {"\xff\xfe", false},
      {"tap \xff", false},
      {"inspect \xc3(", false},
      {"screenshot /tmp/\xff.png", false},
      {"fly \xe2\x82", false},
      {std::string("inspect Box\0", 12), false},
      {"move 1e300 1e300", false},
      {"step 0x10", false},
  };
  for (const auto& c : cases) {
    const std::string answer = driver.Handle(c.line);
    SCOPED_TRACE(answer);
    EXPECT_EQ(answer.find('\n'), std::string::npos);
    // With exceptions off, a malformed answer becomes a discarded value, which fails the object
    // check below instead of throwing.
    const json j = json::parse(answer, nullptr, false);
    ASSERT_TRUE(j.is_object());
    // The fallback is the opposite of what is expected, so an answer lacking "ok" fails too.
    EXPECT_EQ(j.value("ok", !c.ok), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(j["error"].is_string());
    }
  }
  EXPECT_EQ(json::parse(driver.Handle("inspect \"Main Camera\""))["path"], "Main Camera");
  // Also proves that the refused "step 0x10" and both kinds of inspect left the frame count alone.
  EXPECT_EQ(app.world().frameCount(), 1u);  // only the tap stepped
}

}  // namespace
}  // namespace tare
