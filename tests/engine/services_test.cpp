#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
