// The browser's device bridges: navigator.vibrate for the vibrator, a DOM
// event for the publishing SDK's progression events, and another for the
// game's own log.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "engine/platform/Services.h"

namespace tare {

namespace {

class WebVibrator : public VibratorBridge {
 public:
  bool HasVibrator() override {
    return EM_ASM_INT({ return typeof navigator.vibrate == "function" ? 1 : 0; }) != 0;
  }
  void Vibrate(int64_t milliseconds) override {
    EM_ASM(
        {
          if (typeof navigator.vibrate == "function") navigator.vibrate($0);
        },
        static_cast<double>(milliseconds));
  }
  // A repeat index other than -1 is not expressible with navigator.vibrate:
  // the pattern plays once.
  void Vibrate(const std::vector<int64_t>& pattern, int32_t) override {
    const std::string list = nlohmann::json(pattern).dump();
    EM_ASM(
        {
          if (typeof navigator.vibrate == "function") navigator.vibrate(JSON.parse(UTF8ToString($0)));
        },
        list.c_str());
  }
  void Cancel() override {
    EM_ASM({
      if (typeof navigator.vibrate == "function") navigator.vibrate(0);
    });
  }
};

class WebSdk : public PublishingSdk {
 public:
  void Setup() override {}
  void MissionStarted(int mission, const SdkParams& params) override {
    Send("mission started", mission, params);
  }
  void MissionComplete(const SdkParams& params) override { Send("mission complete", 0, params); }
  void MissionFailed(const SdkParams& params) override { Send("mission failed", 0, params); }

 private:
  static void Send(const std::string& event, int mission, const SdkParams& params) {
    nlohmann::json detail = {{"event", event}, {"params", params}};
    if (mission) detail["mission"] = mission;
    const std::string text = detail.dump();
    EM_ASM(
        { window.dispatchEvent(new CustomEvent("tare-analytics", {detail : JSON.parse(UTF8ToString($0))})); },
        text.c_str());
  }
};

// Kept in memory for the driver, and dispatched as "tare-event" on window:
// never on the SDK's channel.
class WebEventLog : public EventLog {
 protected:
  void Send(const LoggedEvent& e) override {
    const nlohmann::json detail = {{"event", e.event}, {"params", e.params}};
    const std::string text = detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EM_ASM({ window.dispatchEvent(new CustomEvent("tare-event", {detail : JSON.parse(UTF8ToString($0))})); },
           text.c_str());
  }
};

}  // namespace

std::unique_ptr<EventLog> CreateWebEventLog() {
  return std::make_unique<WebEventLog>();
}

std::unique_ptr<VibratorBridge> CreateWebVibrator() {
  return std::make_unique<WebVibrator>();
}
std::unique_ptr<PublishingSdk> CreateWebSdk() {
  return std::make_unique<WebSdk>();
}

}  // namespace tare

#endif  // __EMSCRIPTEN__
