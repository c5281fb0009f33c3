/*
 * Exercises the developer tools inside a real World: the screenshot tool on the M key, the frame
 * rate panel and the zip functions. The screenshot tests queue a key event, step the world so that
 * the component reads it, then check the clock, the tool's log or warning, and the paths that
 * reached the test renderer. Most frame rate checks call Tick directly with chosen frame times, so
 * the expected figures are exact; one steps the world instead, with game time stopped.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/effects/FPSPanel.h"
#include "game/effects/Screenshot.h"
#include "game/effects/ZipUtil.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

// Writes a tiny file where a real renderer would write the PNG.
class FileRenderer : public Renderer {
 public:
  void Draw(World&) override {}
  // The path is recorded only when a capture is asked for, so an empty list proves that the tool
  // gave up earlier. The error string stays untouched because this capture reports success each
  // time.
  bool Capture(const std::string& path, std::string*) override {
    std::ofstream(path) << "png";
    files.push_back(path);
    return true;
  }
  std::vector<std::string> files;
};

InputEvent Key(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  e.key = "M";
  return e;
}

TEST(ScreenshotTool, FoldersPerScreenSize) {
  // A data path ending in /Assets gives a folder beside Assets; another path gets the folder
  // inside itself.
  const struct {
    const char* dataPath;
    const char* folder;
  } cases[] = {
      {"/home/dev/project/Assets", "/home/dev/project/Tare_Screenshot/1080x1920"},
      {"/data/tare", "/data/tare/Tare_Screenshot/1080x1920"},
  };
  for (auto& c : cases) EXPECT_EQ(Screenshot::Folder(c.dataPath, "1080x1920"), c.folder);
  const std::string guid = Screenshot::NewGuid();
  // 32 hex digits and 4 hyphens make 36 characters. Index 14 opens the third group, where a random
  // UUID carries its version, 4.
  ASSERT_EQ(guid.size(), 36u);
  EXPECT_EQ(guid[8], '-');
  EXPECT_EQ(guid[14], '4');
  EXPECT_EQ(guid.find_first_not_of("0123456789abcdef-"), std::string::npos);
  EXPECT_NE(guid, Screenshot::NewGuid());
}

TEST(ScreenshotTool, MFreezesTimeAndCountsCapturesOfOneSize) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/tare-shot-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  World w;
  FileRenderer renderer;
  w.SetRenderer(&renderer);
  w.SetDataPath(dir);
  w.screen() = {540, 960};
  auto& tool = w.CreateObject("Dev").Add<Screenshot>();
  test::Step(w);
  // Press and release get a step each, so the clock can be seen both stopped and running again.
  // The second round proves that the count in the log goes on from 1 to 2.
  for (int shot = 1; shot <= 2; ++shot) {
    w.input().Queue(Key(InputEvent::Type::KeyDown));
    test::Step(w);
    EXPECT_EQ(w.clock().timeScale, 0.f) << "game time stops while M is held";
    EXPECT_NE(tool.lastLog().find("|***该尺寸数量" + std::to_string(shot)), std::string::npos) << tool.lastLog();
    w.input().Queue(Key(InputEvent::Type::KeyUp));
    test::Step(w);
    EXPECT_EQ(w.clock().timeScale, 1.f);
  }
  ASSERT_EQ(renderer.files.size(), 2u);
  const std::string folder = std::string(dir) + "/Tare_Screenshot/540x960/";
  for (const std::string& f : renderer.files) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(f.rfind(folder + "540x960_", 0), 0u) << f;
    EXPECT_EQ(f.substr(f.size() - 4), ".png");
  }
  EXPECT_NE(renderer.files[0], renderer.files[1]);
  EXPECT_EQ(tool.lastLog().rfind("***截图成功:540x960_", 0), 0u);
  for (const std::string& f : renderer.files) std::remove(f.c_str());
}

// A link at the screenshot folder or at its size folder is never followed
// out of the data folder: the picture is not written, one warning says why,
// and M still stops game time.
TEST(ScreenshotTool, ALinkAtAFolderItWritesIsRefused) {
  namespace fs = std::filesystem;
  for (const char* linked : {"Tare_Screenshot", "Tare_Screenshot/540x960"}) {
    SCOPED_TRACE(linked);
    char dir[] = "/tmp/tare-shot-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string data = std::string(dir) + "/data", outside = std::string(dir) + "/outside";
    fs::create_directories(data + "/Tare_Screenshot");
    fs::create_directory(outside);
    // The first round needs the name free for the link itself; the second keeps the real folder as
    // the parent of the linked size folder.
    if (std::string(linked) == "Tare_Screenshot") fs::remove(data + "/Tare_Screenshot");
    fs::create_directory_symlink(outside, data + "/" + linked);
    World w;
    FileRenderer renderer;
    w.SetRenderer(&renderer);
    w.SetDataPath(data);
    w.screen() = {540, 960};
    w.CreateObject("Dev").Add<Screenshot>();
    test::Step(w);
    w.input().Queue(Key(InputEvent::Type::KeyDown));
    // Capturing starts before the step because the warning is printed while the key is handled.
    testing::internal::CaptureStderr();
    test::Step(w);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("screenshot not written: " + data + "/" + linked + " is a link, not a folder"),
              std::string::npos)
        << err;
    EXPECT_EQ(w.clock().timeScale, 0.f);
    EXPECT_TRUE(renderer.files.empty());
    // Also catches a size folder created through the link, even with no picture in it.
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(dir);
  }
}

// One measuring window of `frames` frames lasting `seconds` (steps that are
// exact in single precision), then the frame that closes it.
void Window(FPSPanel& panel, int frames, float seconds) {
  const float small = 1.f / 128.f;
  for (int i = 0; i < frames - 1; ++i) panel.Tick(small);
  // The last frame takes up the rest of the window. For 75 frames in 1.25 s, 74 short ones last
  // 0.578125 s and this one 0.671875 s, so the rate is 75 / 1.25 = 60.
  panel.Tick(seconds - float(frames - 1) * small);
  panel.Tick(0.f);
}

TEST(FPSPanelTool, ColoursAndTextFollowTheMeasuredRate) {
  World w;
  Object& o = w.CreateObject("FPS");
  Text& label = w.CreateObject("Label", &o).Add<Text>();
  auto& panel = o.Add<FPSPanel>();
  panel.FPSText = &label;
  panel.Tick(0.f);
  EXPECT_EQ(label.text, "FPS:0.00");
  EXPECT_EQ(label.color, FPSPanel::kRed) << "0 until the first window completes";
  // The rates fix the colour limits: 20 is still white, 17.5 is yellow and 15 is already red.
  const struct {
    int frames;
    float seconds;
    const char* text;
    Color color;
  } cases[] = {
      {75, 1.25f, "FPS:60.00", FPSPanel::kWhite},  {20, 1.f, "FPS:20.00", FPSPanel::kWhite},
      {35, 2.f, "FPS:17.50", FPSPanel::kYellow},   {15, 1.f, "FPS:15.00", FPSPanel::kRed},
  };
  for (auto& c : cases) {
    // A new panel for each case starts with no frames or time left over from the last one.
    FPSPanel& fresh = w.CreateObject("P").Add<FPSPanel>();
    fresh.FPSText = &label;
    Window(fresh, c.frames, c.seconds);
    EXPECT_EQ(label.text, c.text);
    EXPECT_EQ(label.color, c.color) << c.text;
  }
}

TEST(FPSPanelTool, KeepsMeasuringWhileGameTimeIsStopped) {
  World w;
  Object& o = w.CreateObject("FPS");
  auto& panel = o.Add<FPSPanel>();
  panel.FPSText = &w.CreateObject("Label", &o).Add<Text>();
  w.clock().timeScale = 0.f;
  // 150 steps of 0.01 s cover more than one window. Measured in game time, no window would ever
  // complete and the rate would stay 0.
  test::Step(w, 150);
  EXPECT_NEAR(panel.measured(), 100.f, 1.f);
}

TEST(ZipUtilStub, DoesNothingAndReturnsNoList) {
  ZipUtil::Unzip("a.zip", "/tmp");
  ZipUtil::Zip("a.zip", {"x"});
  // No value at all is expected here, which differs from an empty list.
  EXPECT_FALSE(ZipUtil::ZipDirectoryContents("a.zip", "/tmp").has_value());
}

}  // namespace
}  // namespace tare
