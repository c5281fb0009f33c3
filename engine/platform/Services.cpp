#include "engine/platform/Services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace tare {

// ---------------------------------------------------------------- publishing SDK

namespace {

constexpr const char* kMissionStarted = "mission started";

// One event as a JSON line: {"event":..., "mission":N, "params":{...}}, the
// mission number only on "mission started".
std::string EventLine(const AnalyticsEvent& e) {
  nlohmann::json line = nlohmann::json::object();
  line["event"] = e.event;
  if (e.event == kMissionStarted) line["mission"] = e.mission;
  nlohmann::json params = nlohmann::json::object();
  for (auto& [k, v] : e.params) params[k] = v;
  line["params"] = std::move(params);
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Appends one line; the file is opened and closed each time so every event is
// on disk even when the process is killed. Analytics never stop the game, so
// a failed write is dropped. Only a regular file is written: a link at the
// name is not followed (it could point out of the data folder) and a FIFO or
// a device, which could block the game, is left alone. False when the name
// holds such a thing (*what says which).
bool AppendLine(const std::string& path, const std::string& line, std::string* what) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st;
  if (fd < 0) {
    if (errno == ELOOP) *what = "a link";
    if (errno == ENXIO || errno == EISDIR) *what = errno == EISDIR ? "a folder" : "a FIFO";
    return what->empty();
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *what = "not a regular file";
    return false;
  }
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace

RecordingSdk::RecordingSdk(std::string jsonlPath) : path_(std::move(jsonlPath)) {}

void RecordingSdk::MissionStarted(int mission, const SdkParams& params) {
  Record({kMissionStarted, mission, params});
}

void RecordingSdk::MissionComplete(const SdkParams& params) {
  Record({"mission complete", 0, params});
}

void RecordingSdk::MissionFailed(const SdkParams& params) {
  Record({"mission failed", 0, params});
}

void RecordingSdk::Event(const std::string& event, const SdkParams& params) {
  Record({event, 0, params});
}

void RecordingSdk::Record(AnalyticsEvent e) {
  std::string what;
  if (!path_.empty() && !AppendLine(path_, EventLine(e), &what) && !toldRefused_) {
    LogWarning("the analytics log " + path_ + " is " + what + "; the events are not written there");
    toldRefused_ = true;
  }
  events.push_back(std::move(e));
}

// ---------------------------------------------------------------- vibrator

bool RecordingVibrator::HasVibrator() {
  calls.push_back({"hasVibrator", 0});
  return present;
}

void RecordingVibrator::Vibrate(int64_t milliseconds) {
  calls.push_back({"vibrate", milliseconds});
}

// A pattern alternates off and on times, starting with an off time; the call
// is recorded with the total time the motor runs.
void RecordingVibrator::Vibrate(const std::vector<int64_t>& pattern, int32_t /*repeat*/) {
  int64_t on = 0;
  for (size_t i = 1; i < pattern.size(); i += 2) on += pattern[i];
  calls.push_back({"vibrate", on});
}

void RecordingVibrator::Cancel() {
  calls.push_back({"cancel", 0});
}

int RecordingVibrator::pulses(int64_t milliseconds) const {
  int n = 0;
  for (const BridgeCall& c : calls)
    if (c.name == "vibrate" && c.milliseconds == milliseconds) ++n;
  return n;
}

// ---------------------------------------------------------------- services

Services::Services() : Services(std::make_unique<RecordingSdk>(), std::make_unique<RecordingVibrator>()) {}

Services::Services(std::unique_ptr<PublishingSdk> sdk, std::unique_ptr<VibratorBridge> vibrator)
    : sdk_(std::move(sdk)), vibrator_(std::move(vibrator)) {}

}  // namespace tare
