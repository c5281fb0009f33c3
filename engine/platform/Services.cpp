#include "engine/platform/Services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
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

std::string LoggedLine(const LoggedEvent& e) {
  const nlohmann::json line = {{"event", e.event}, {"params", e.params}};
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Writes `text` at the end of the open log, whole or not at all: a short
// write (a full disk, a file size limit) is cut back off, so no fragment is
// left for the next line to run into. A line a killed run left unfinished
// is ended first. The log is locked meanwhile where it can be, since
// another game on the same folder appends to it too. 0, or the error.
int AppendWhole(int fd, std::string text) {
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  char last = '\n';
  if (end > 0 && ::pread(fd, &last, 1, end - 1) == 1 && last != '\n') text.insert(0, 1, '\n');
  size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (err != 0 && end >= 0) {
    // When the cut fails too, the fragment stays, and the next line still
    // starts on a line of its own.
    const int cut = ::ftruncate(fd, end);
    static_cast<void>(cut);
  }
  if (locked) ::flock(fd, LOCK_UN);
  return err;
}

// Appends one line; the file is opened and closed each time so every event is
// on disk even when the process is killed. Analytics never stop the game.
// Only a regular file is written: a link at the name is not followed (it
// could point out of the data folder) and a FIFO or a device, which could
// block the game, is left alone. False when the line is not there, with
// *what saying why (empty when the data folder itself is unusable, which
// the stores have told).
bool AppendLine(const std::string& path, const std::string& line, std::string* what) {
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st;
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) *what = "a link";
    if (err == ENXIO) *what = "a FIFO";
    if (err == EISDIR) *what = "a folder";
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *what = FileKindName(st.st_mode);
    return false;
  }
  const int err = AppendWhole(fd, line);
  if (err != 0) *what = std::string("not writable (") + std::strerror(err) + ")";
  ::close(fd);
  return err == 0;
}

// Tells once that a log keeps its events in memory only.
void TellRefusedLog(const std::string& path, const std::string& what, bool* told) {
  if (*told || what.empty()) return;
  LogWarning("the analytics log " + path + " is " + what + "; the events are not written there");
  *told = true;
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

void RecordingSdk::Record(AnalyticsEvent e) {
  std::string what;
  if (!path_.empty() && !AppendLine(path_, EventLine(e), &what)) TellRefusedLog(path_, what, &toldRefused_);
  events.push_back(std::move(e));
}

// ---------------------------------------------------------------- the game's own log

EventLog::EventLog(std::string jsonlPath) : path_(std::move(jsonlPath)) {}

void EventLog::Record(const std::string& event, nlohmann::json params) {
  if (!params.is_object()) params = nlohmann::json::object();
  LoggedEvent e{event, std::move(params)};
  std::string what;
  if (!path_.empty() && !AppendLine(path_, LoggedLine(e), &what)) TellRefusedLog(path_, what, &toldRefused_);
  Send(e);
  events_.push_back(std::move(e));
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

Services::Services(std::unique_ptr<PublishingSdk> sdk, std::unique_ptr<VibratorBridge> vibrator,
                   std::unique_ptr<EventLog> log)
    : sdk_(std::move(sdk)), vibrator_(std::move(vibrator)), log_(log ? std::move(log) : std::make_unique<EventLog>()) {}

}  // namespace tare
