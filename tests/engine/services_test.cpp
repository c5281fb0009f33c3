#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/platform/Services.h"

namespace tare {
namespace {

TEST(ServicesSdk, AppendsEachEventAsOneJsonLine) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tare-sdk-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string path = tmpl + "/analytics.jsonl";
  {
    RecordingSdk sdk(path);
    sdk.MissionStarted(3, {{"Current Level", "3"}});
    sdk.MissionComplete({{"Current Level", "3"}});
    EXPECT_EQ(sdk.events.size(), 2u);
  }
  RecordingSdk later(path);  // a new run appends to the same file
  later.MissionFailed({});

  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(
                          R"({"event":"mission started","mission":3,"params":{"Current Level":"3"}})"));
  EXPECT_EQ(lines[1],
            nlohmann::json::parse(R"({"event":"mission complete","params":{"Current Level":"3"}})"));
  EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"event":"mission failed","params":{}})"));
  std::filesystem::remove_all(tmpl);
}

TEST(ServicesSdk, UnwritablePathStillRecordsInMemory) {
  RecordingSdk sdk("/nonexistent-folder/analytics.jsonl");
  sdk.MissionStarted(1, {});
  ASSERT_EQ(sdk.events.size(), 1u);
  EXPECT_EQ(sdk.events[0].mission, 1);
}

// Only a regular file is appended to: a link at the log's name is not
// followed out of the data folder, and a FIFO (with or without a reader) or
// a folder is neither written nor waited on. Events stay in memory and the
// refusal is told once.
TEST(ServicesSdk, ALinkOrAFifoInPlaceOfTheLogIsLeftAlone) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "tare-sdk-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string outside = tmpl + "/outside.txt";
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a link", [&](const std::string& p) { fs::create_symlink(outside, p); }},
      {"a link", [&](const std::string& p) { fs::create_symlink(tmpl + "/nothing-yet", p); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"not a regular file", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(outside, std::ios::trunc) << "keep";
    const std::string path = tmpl + "/analytics.jsonl";
    c.make(path);
    // A reader on the FIFO: a write would go through instead of failing.
    const int reader =
        std::string(c.what) == "not a regular file" ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    testing::internal::CaptureStderr();
    RecordingSdk sdk(path);
    sdk.MissionStarted(1, {});
    sdk.MissionComplete({});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sdk.events.size(), 2u);
    EXPECT_EQ(err, "tare: warning: the analytics log " + path + " is " + c.what +
                       "; the events are not written there\n");
    if (reader >= 0) {
      char buf[16];
      EXPECT_LE(::read(reader, buf, sizeof buf), 0);
      ::close(reader);
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_FALSE(fs::exists(tmpl + "/nothing-yet"));
    fs::remove_all(path);
  }
  fs::remove_all(tmpl);
}

TEST(ServicesVibrator, RecordsBridgeCalls) {
  RecordingVibrator v;
  v.present = false;
  EXPECT_FALSE(v.HasVibrator());
  v.Vibrate(50);
  v.Vibrate(50);
  v.Vibrate({0, 30, 100, 25}, -1);  // runs the motor 30 + 25 ms
  v.Cancel();
  EXPECT_EQ(v.pulses(50), 2);
  EXPECT_EQ(v.pulses(55), 1);
  ASSERT_EQ(v.calls.size(), 5u);
  EXPECT_EQ(v.calls[0].name, "hasVibrator");
  EXPECT_EQ(v.calls[4].name, "cancel");
}

}  // namespace
}  // namespace tare
