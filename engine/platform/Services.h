#pragma once
// Outside services: the publishing SDK (progression analytics), the device
// vibrator bridge, and the game's own analytics log. The SDK carries the
// three progression events only; every other event of the game goes to its
// own log. Desktop writes the SDK's events as JSON lines to
// DATA/analytics.jsonl and the game's to DATA/events.jsonl, and has no
// vibrator; headless runs record all three.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tare {

using SdkParams = std::map<std::string, std::string>;

struct AnalyticsEvent {
  std::string event;  // "mission started", "mission complete" or "mission failed"
  int mission = 0;    // mission started only
  SdkParams params;
};

class PublishingSdk {
 public:
  virtual ~PublishingSdk() = default;
  virtual void Setup() = 0;
  virtual void MissionStarted(int mission, const SdkParams& params) = 0;
  virtual void MissionComplete(const SdkParams& params) = 0;
  virtual void MissionFailed(const SdkParams& params) = 0;
};

// Keeps every event in memory (headless runs, tests); optionally also appends
// them to a JSON-lines file.
class RecordingSdk : public PublishingSdk {
 public:
  explicit RecordingSdk(std::string jsonlPath = "");
  void Setup() override { ++setups; }
  void MissionStarted(int mission, const SdkParams& params) override;
  void MissionComplete(const SdkParams& params) override;
  void MissionFailed(const SdkParams& params) override;

  int setups = 0;
  std::vector<AnalyticsEvent> events;

 private:
  void Record(AnalyticsEvent e);
  std::string path_;
  bool toldRefused_ = false;  // a refused log file is told once
};

// The game's own analytics: the events of its features (the hints asked
// for, and what later features report), which never go through the SDK.
// Kept in memory for the driver and, given a path, appended as JSON lines
// ({"event":..., "params":{...}}); a platform may send them on as well.
struct LoggedEvent {
  std::string event;
  nlohmann::json params;  // an object
};

class EventLog {
 public:
  explicit EventLog(std::string jsonlPath = "");
  virtual ~EventLog() = default;
  void Record(const std::string& event, nlohmann::json params);
  const std::vector<LoggedEvent>& events() const { return events_; }

 protected:
  // Where a platform sends an event on (the browser: a DOM event).
  virtual void Send(const LoggedEvent&) {}

 private:
  std::string path_;
  bool toldRefused_ = false;
  std::vector<LoggedEvent> events_;
};

// The device bridge, with the call names the vibrator service uses:
// "hasVibrator", "vibrate" (milliseconds, or a pattern and a repeat index),
// "cancel".
class VibratorBridge {
 public:
  virtual ~VibratorBridge() = default;
  virtual bool HasVibrator() = 0;
  virtual void Vibrate(int64_t milliseconds) = 0;
  virtual void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) = 0;
  virtual void Cancel() = 0;
};

// A desktop has no vibrator: every call is a no-op.
class NoVibrator : public VibratorBridge {
 public:
  bool HasVibrator() override { return false; }
  void Vibrate(int64_t) override {}
  void Vibrate(const std::vector<int64_t>&, int32_t) override {}
  void Cancel() override {}
};

struct BridgeCall {
  std::string name;  // "hasVibrator", "vibrate", "cancel"
  int64_t milliseconds = 0;
};

class RecordingVibrator : public VibratorBridge {
 public:
  bool HasVibrator() override;
  void Vibrate(int64_t milliseconds) override;
  void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) override;
  void Cancel() override;
  int pulses(int64_t milliseconds) const;  // vibrate calls of that length

  bool present = true;
  std::vector<BridgeCall> calls;
};

// Sharing a short text: the platform's share sheet, or the clipboard. A
// share sheet answers later (the player picks where, or closes it), so the
// outcome of the last Share is asked for each frame until it is settled.
enum class ShareOutcome { kNone, kPending, kShared, kCopied, kCancelled, kFailed };

class ShareBridge {
 public:
  virtual ~ShareBridge() = default;
  virtual void Share(const std::string& text) = 0;
  virtual ShareOutcome outcome() = 0;
};

// Keeps what was shared (headless runs and tests): every text is "copied".
class RecordingShare : public ShareBridge {
 public:
  void Share(const std::string& text) override { texts_.push_back(text); }
  ShareOutcome outcome() override { return texts_.empty() ? ShareOutcome::kNone : ShareOutcome::kCopied; }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

// Work done apart from the page's frames, in the browser: a Web Worker
// started at the first request. A request is a JSON object's text, posted
// with its key; the worker's answer for that key is handed over once.
class WorkerBridge {
 public:
  virtual ~WorkerBridge() = default;
  virtual void Post(const std::string& key, const std::string& request) = 0;
  virtual std::optional<std::string> Take(const std::string& key) = 0;
};

#ifdef __EMSCRIPTEN__
// The browser's bridges: the vibrator maps to navigator.vibrate (present when
// the page has it); the SDK dispatches a "tare-analytics" DOM event on window
// whose detail is {event, mission, params}; the game's log a "tare-event"
// DOM event whose detail is {event, params}.
std::unique_ptr<VibratorBridge> CreateWebVibrator();
std::unique_ptr<PublishingSdk> CreateWebSdk();
std::unique_ptr<EventLog> CreateWebEventLog();
// navigator.share's sheet, and the clipboard where the page has no sheet or
// the sheet fails (closing it is no failure: nothing more is done).
std::unique_ptr<ShareBridge> CreateWebShare();
// A Web Worker running `script` (a file beside the page); it answers each
// message {key, ...} with {key, answer}.
std::unique_ptr<WorkerBridge> CreateWebWorker(const std::string& script);
#endif

class Services {
 public:
  Services();  // recording SDK, recording vibrator, a log in memory
  Services(std::unique_ptr<PublishingSdk> sdk, std::unique_ptr<VibratorBridge> vibrator,
           std::unique_ptr<EventLog> log = nullptr);
  PublishingSdk& sdk() { return *sdk_; }
  VibratorBridge& vibrator() { return *vibrator_; }
  EventLog& log() { return *log_; }
  ShareBridge& share() { return *share_; }
  // The window's or the page's way to share, in place of the recording one.
  void SetShare(std::unique_ptr<ShareBridge> share) { share_ = std::move(share); }
  // The page's worker, or null where there is none (the desktop runs such
  // work on threads of its own).
  WorkerBridge* worker() { return worker_.get(); }
  void SetWorker(std::unique_ptr<WorkerBridge> worker) { worker_ = std::move(worker); }

 private:
  std::unique_ptr<PublishingSdk> sdk_;
  std::unique_ptr<VibratorBridge> vibrator_;
  std::unique_ptr<EventLog> log_;
  std::unique_ptr<ShareBridge> share_ = std::make_unique<RecordingShare>();
  std::unique_ptr<WorkerBridge> worker_;
};

}  // namespace tare
