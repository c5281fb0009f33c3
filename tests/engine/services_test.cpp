#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    const char* told;
  } cases[] = {
      {"a link", [&](const std::string& p) { fs::create_symlink(outside, p); }, "a link"},
      {"a dangling link", [&](const std::string& p) { fs::create_symlink(tmpl + "/nothing-yet", p); }, "a link"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"a FIFO, with a reader", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(outside, std::ios::trunc) << "keep";
    const std::string path = tmpl + "/analytics.jsonl";
    c.make(path);
    // A reader on the FIFO: a write would go through instead of failing.
    const int reader =
        std::string(c.what) == "a FIFO, with a reader" ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    testing::internal::CaptureStderr();
    RecordingSdk sdk(path);
    sdk.MissionStarted(1, {});
    sdk.MissionComplete({});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sdk.events.size(), 2u);
    EXPECT_EQ(err, "tare: warning: the analytics log " + path + " is " + c.told +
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

std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A full disk (here a file size limit) cuts a line short: the fragment is
// taken back off, so each line is whole or not there, and the next event
// that fits starts a line of its own. A line left unfinished by a killed
// run is ended before the next one.
TEST(ServicesSdk, EachLineIsWrittenWholeOrNotAtAll) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tare-sdk-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string path = tmpl + "/analytics.jsonl";
  std::ofstream(path) << "{\"event\":\"mission started\",\"par";  // a killed run's last line
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {200, 200};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::close(STDERR_FILENO);  // the refusal is told; not here
    RecordingSdk sdk(path);
    sdk.MissionStarted(1, {{"Current Level", "1"}});                      // fits
    sdk.MissionComplete({{"Current Level Complete", std::string(300, '7')}});  // cut at the limit
    sdk.MissionFailed({{"Current Level Failed", "1"}});                   // fits again
    ::_exit(sdk.events.size() == 3 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string> lines = LinesOf(path);
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "{\"event\":\"mission started\",\"par");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "mission started");
  EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "mission failed");
  std::filesystem::remove_all(tmpl);
}

// The game's own events go to a log of their own, never to the SDK's.
TEST(ServicesLog, TheGamesEventsHaveALogOfTheirOwn) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tare-log-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  Services services(std::make_unique<RecordingSdk>(tmpl + "/analytics.jsonl"), std::make_unique<RecordingVibrator>(),
                    std::make_unique<EventLog>(tmpl + "/events.jsonl"));
  services.log().Record("hint used", {{"Current Level", "4"}, {"Hints Used", "2"}});
  services.log().Record("daily done", {{"moves", 5}, {"day", "2026-01-03"}});
  EXPECT_TRUE(dynamic_cast<RecordingSdk&>(services.sdk()).events.empty());
  EXPECT_FALSE(std::filesystem::exists(tmpl + "/analytics.jsonl"));
  ASSERT_EQ(services.log().events().size(), 2u);
  EXPECT_EQ(services.log().events()[1].params["moves"], 5);
  const std::vector<std::string> lines = LinesOf(tmpl + "/events.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0]),
            nlohmann::json::parse(R"({"event":"hint used","params":{"Current Level":"4","Hints Used":"2"}})"));
  std::filesystem::remove_all(tmpl);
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
