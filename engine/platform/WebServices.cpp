// The browser's device bridges: navigator.vibrate for the vibrator, a DOM
// event for the publishing SDK's progression events, another for the game's
// own log, and the share sheet (or the clipboard) for a text to share.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/platform/Services.h"

// clang-format off
// The worker's answer for `key` (malloc'd, the caller frees), or null while
// none has come; an answer is handed over once.
EM_JS(char*, TareWorkerTake, (const char* key), {
  var answers = Module.tareWorkerAnswers;
  var k = UTF8ToString(key);
  if (!answers || !(k in answers)) return 0;
  var text = String(answers[k]);
  delete answers[k];
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on

namespace tare {

namespace {

class WebVibrator : public VibratorBridge {
 public:
  // The page is asked on every call and nothing is cached, so the answer follows what the browser
  // offers at that moment.
  bool HasVibrator() override {
    return EM_ASM_INT({ return typeof navigator.vibrate == "function" ? 1 : 0; }) != 0;
  }
  void Vibrate(int64_t milliseconds) override {
    // The count goes over as a double because a 64-bit integer does not reach JavaScript as a
    // plain number; whole values up to 2^53 stay exact.
    EM_ASM(
        {
          if (typeof navigator.vibrate == "function") navigator.vibrate($0);
        },
        static_cast<double>(milliseconds));
  }
  // A repeat index other than -1 is not expressible with navigator.vibrate:
  // the pattern plays once.
  void Vibrate(const std::vector<int64_t>& pattern, int32_t) override {
    // A vector cannot be passed to EM_ASM, so it travels as JSON text, for example "[0,30,50]",
    // which the page parses back into an array. The string must live until the call returns, since
    // the page reads it straight from this memory.
    const std::string list = nlohmann::json(pattern).dump();
    EM_ASM(
        {
          if (typeof navigator.vibrate == "function") navigator.vibrate(JSON.parse(UTF8ToString($0)));
        },
        list.c_str());
  }
  void Cancel() override {
    // A duration of 0 ends a vibration that is still running.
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
  // Shared by all four event methods. A mission of 0 means no number, so the key is left out of
  // the detail. dispatchEvent runs the page's listeners before it returns, so the text only has to
  // outlive this call.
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

// The page's answer lands in Module.tareShareOutcome (a ShareOutcome's
// number); the game asks for it each frame.
class WebShare : public ShareBridge {
 public:
  void Share(const std::string& text) override {
    EM_ASM(
        {
          const text = UTF8ToString($0);
          Module.tareShareOutcome = 1;
          const settle = (n) => { Module.tareShareOutcome = n; };
          const copy = () => {
            if (navigator.clipboard && navigator.clipboard.writeText)
              navigator.clipboard.writeText(text).then(() => settle(3), () => settle(5));
            else
              settle(5);
          };
          if (typeof navigator.share == "function")
            navigator.share({text : text}).then(() => settle(2), (e) => e && e.name == "AbortError" ? settle(4) : copy());
          else
            copy();
        },
        text.c_str());
  }
  ShareOutcome outcome() override {
    const int n = EM_ASM_INT({ return Module.tareShareOutcome | 0; });
    return n >= 0 && n <= int(ShareOutcome::kFailed) ? ShareOutcome(n) : ShareOutcome::kFailed;
  }
};


class WebWorker : public WorkerBridge {
 public:
  explicit WebWorker(std::string script) : script_(std::move(script)) {}
  void Post(const std::string& key, const std::string& request) override {
    EM_ASM(
        {
          if (!Module.tareWorker) {
            Module.tareWorkerAnswers = {};
            Module.tareWorker = new Worker(UTF8ToString($0));
            Module.tareWorker.onmessage = (e) => { Module.tareWorkerAnswers[e.data.key] = e.data.answer; };
            Module.tareWorker.onerror = (e) => console.warn("worker: " + (e.message || e));
          }
          const message = JSON.parse(UTF8ToString($2));
          message.key = UTF8ToString($1);
          Module.tareWorker.postMessage(message);
        },
        script_.c_str(), key.c_str(), request.c_str());
  }
  std::optional<std::string> Take(const std::string& key) override {
    char* answer = TareWorkerTake(key.c_str());
    if (!answer) return std::nullopt;
    std::string text(answer);
    std::free(answer);
    return text;
  }

 private:
  std::string script_;
};

}  // namespace

std::unique_ptr<WorkerBridge> CreateWebWorker(const std::string& script) {
  return std::make_unique<WebWorker>(script);
}

std::unique_ptr<ShareBridge> CreateWebShare() {
  return std::make_unique<WebShare>();
}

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
