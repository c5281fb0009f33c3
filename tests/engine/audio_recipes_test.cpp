// Cue recipe files: one clip per recipe, named and timed; bad entries named.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"

namespace tare {
namespace {

namespace fs = std::filesystem;

// A whole recipe object as raw text, so a test can splice it in as the value of whatever key it
// needs.
constexpr const char* kShot =
    R"({"duration": 0.08, "kind": "shot", "layers": [{"wave": "sine", "freq": 1200}]})";

// Gives each test its own scratch directory for a cue file and a recorder that starts with none of
// the test's clips.
class ClipRecipesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string. Afterwards it
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "tare-recipes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // With an error_code, remove_all reports failure through it instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Overwrites the same cues.json on each call, so a test can loop over several texts. The
  // temporary stream closes at the end of its statement, so the text is on disk before the path is
  // returned.
  std::string Write(const std::string& text) {
    const std::string file = dir_ + "/cues.json";
    std::ofstream(file) << text;
    return file;
  }
  RecordingAudio audio_;
  std::string dir_;
};

TEST_F(ClipRecipesTest, AddsOneTimedClipPerRecipe) {
  const std::string file =
      Write(R"({"Button": )" + std::string(kShot) + R"(, "Win": {"duration": 1.5, "kind": "loop",
      "layers": [{"wave": "sine", "freq": 523}]}})");
  std::string error;
  ASSERT_TRUE(LoadClipRecipes(audio_, file, &error)) << error;
  ASSERT_TRUE(audio_.FindClip("Button"));
  EXPECT_FLOAT_EQ(audio_.FindClip("Button")->duration, 0.08f);
  EXPECT_FLOAT_EQ(audio_.FindClip("Win")->duration, 1.5f);
  EXPECT_FALSE(audio_.FindClip("Fail"));
}

TEST_F(ClipRecipesTest, NamesTheFirstBadEntryAndKeepsTheGoodOnes) {
  const struct {
    const char* win;    // the bad recipe
    const char* error;  // a part of the message
  } cases[] = {
      {R"({"kind": "shot"})", ":/Win/duration: missing"},
      {R"({"duration": -1, "kind": "shot"})", ":/Win/duration: -1 is out of range; expected 0.01 to 3"},
      {"3", ":/Win: expected a recipe object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.win);
    // A fresh recorder per case: a Button found below must come from this load, not from an
    // earlier one.
    RecordingAudio audio;
    std::string error;
    const std::string text = R"({"Win": )" + std::string(c.win) + R"(, "Button": )" + kShot + "}";
    EXPECT_FALSE(LoadClipRecipes(audio, Write(text), &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(audio.FindClip("Button"));
    EXPECT_FALSE(audio.FindClip("Win"));
  }
}

TEST_F(ClipRecipesTest, AnUnreadableFileAddsNothing) {
  const struct {
    const char* json;  // null: no file at all
    const char* error;
  } cases[] = {
      {nullptr, "cannot read"}, {"{\"Button\": ", "not valid JSON"}, {"[1, 2]", "expected an object"}};
  for (const auto& c : cases) {
    RecordingAudio audio;
    std::string error;
    // Write only creates cues.json, so missing.json does not exist in the new directory.
    const std::string file = c.json ? Write(c.json) : dir_ + "/missing.json";
    EXPECT_FALSE(LoadClipRecipes(audio, file, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // rfind from position 0 can match only at the start, so the message must begin with the file's
    // path.
    EXPECT_EQ(error.rfind(file, 0), 0u) << error;
    EXPECT_FALSE(audio.FindClip("Button"));
  }
}

// Loading synthesises nothing; the frames after the first make the clips, a
// few milliseconds' worth per frame, so the first frame never waits for sound.
TEST_F(ClipRecipesTest, ClipsAreMadeAfterTheFirstFrame) {
  struct SampledAudio : RecordingAudio {
    bool WantsSamples() const override { return true; }
  };
  std::string text = "{";
  // The comma goes before every entry but the first, which keeps the text valid JSON.
  for (int i = 0; i < 6; ++i)
    text +=
        (i ? ", " : "") + std::string("\"Cue") + std::to_string(i) + R"(": {"duration": 1.5, "kind": "loop",
        "layers": [{"wave": "pink", "lowpass": 900}, {"wave": "white", "highpass": 4000, "gain": 0.2}]})";
  text += "}";
  SampledAudio audio;
  std::string error;
  ASSERT_TRUE(LoadClipRecipes(audio, Write(text), &error)) << error;
  EXPECT_EQ(audio.PendingClips(), 6u);
  audio.Frame(0.0);
  EXPECT_EQ(audio.PendingClips(), 6u);  // the first frame is drawn without synthesis
  // The limit of 200 frames turns a stalled queue into a failed check below instead of an endless
  // loop.
  for (int frame = 1; frame < 200 && audio.PendingClips() > 0; ++frame) {
    const size_t before = audio.PendingClips();
    audio.Frame(frame * 0.01);
    // The counts are unsigned: if the queue grew, the difference would wrap to a huge number and
    // fail here too.
    EXPECT_LE(before - audio.PendingClips(), 6u);
  }
  EXPECT_EQ(audio.PendingClips(), 0u);
  // 1.5 s at 44100 samples per second is 66150 samples.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(audio.FindClip("Cue" + std::to_string(i))->samples.size(), 66150u);
}

}  // namespace
}  // namespace tare
