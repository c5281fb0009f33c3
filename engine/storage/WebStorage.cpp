// Stored settings in the browser's localStorage. Every access goes through a
// try/catch on the JavaScript side: private windows, a full quota or a
// blocked origin make localStorage throw, and the game must not stop for it.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace tare {

namespace {

// The stored text under `key` (malloc'd, the caller frees), "" when missing,
// or null when reading throws.
EM_JS(char*, TareReadItem, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    var text = v == null ? "" : v;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  } catch (e) {
    return 0;
  }
});

// 1 when the write succeeded and reads back, 0 when the store refused it.
EM_JS(int, TareWriteItem, (const char* key, const char* value), {
  try {
    var k = UTF8ToString(key);
    var v = UTF8ToString(value);
    window.localStorage.setItem(k, v);
    return window.localStorage.getItem(k) == v ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

class WebSettings : public MemorySettings {
 public:
  explicit WebSettings(std::string key) : key_(std::move(key)) {
    char* text = TareReadItem(key_.c_str());
    if (!text) {
      Refuse("the browser refuses to read stored settings");
      return;
    }
    Parse(text);
    std::free(text);
    // A write at start-up finds a full quota or a read-only store before the
    // player makes progress, so the start screen can say so.
    Write();
  }

  // Written at once, or at the end of a batch (one setItem for all of it).
  void SetInt(const std::string& key, int32_t value) override {
    MemorySettings::SetInt(key, value);
    Changed();
  }
  bool persistent() const override { return writable_; }
  void Flush() override { Write(); }

 protected:
  void Commit() override { Write(); }

 private:
  void Parse(const char* text) {
    if (!*text) return;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
      LogWarning("stored settings were damaged; starting from defaults");
      return;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it->is_number_integer()) values_[it.key()] = it->get<int32_t>();
  }

  void Write() {
    if (!writable_) return;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) j[k] = v;
    if (!TareWriteItem(key_.c_str(), j.dump().c_str())) Refuse("the browser refuses to store settings");
  }

  void Refuse(const std::string& why) {
    writable_ = false;
    LogWarning(why + "; play goes on, but progress will not be kept");
  }

  std::string key_;
  bool writable_ = true;
};

}  // namespace

std::unique_ptr<Settings> CreateWebSettings(const std::string& key) {
  return std::make_unique<WebSettings>(key);
}

}  // namespace tare

#endif  // __EMSCRIPTEN__
