// The stores in the browser's localStorage: one key per store, its backup
// under KEY.bak and damaged values under KEY.damaged-N, by the same rules
// as the files of the desktop (StoredText). Every access goes through a
// try/catch on the JavaScript side: private windows, a full quota or a
// blocked origin make localStorage throw, and the game must not stop for it.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "engine/storage/StorageLocal.h"

namespace tare {

namespace {

// The JavaScript below is kept from the C++ formatter, which breaks its operators.
// clang-format off
// A malloc'd answer (the caller frees): a status letter, then its text.
// Read: "G" and the value, "M" missing, "L" larger than maxBytes (as
// UTF-8), "E" and the browser's error.
EM_JS(char*, TareStoreRead, (const char* key, double maxBytes), {
  var answer;
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v == null)
      answer = "M";
    else if (v.length > maxBytes || lengthBytesUTF8(v) > maxBytes)
      answer = "L";
    else
      answer = "G" + v;
  } catch (e) {
    answer = "E" + (e && e.name ? e.name : String(e));
  }
  var size = lengthBytesUTF8(answer) + 1;
  var out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});

// Write: "" when the value went in and reads back, else the error.
EM_JS(char*, TareStoreWrite, (const char* key, const char* value), {
  var answer = "";
  try {
    var k = UTF8ToString(key);
    var v = UTF8ToString(value);
    window.localStorage.setItem(k, v);
    if (window.localStorage.getItem(k) !== v) answer = "the value did not read back";
  } catch (e) {
    answer = (e && e.name ? e.name : String(e));
  }
  var size = lengthBytesUTF8(answer) + 1;
  var out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});

// Set aside: "G" and the new key once the value is copied there and gone
// from `key`, else "E" and the error (`key` is then left as it was).
EM_JS(char*, TareStoreSetAside, (const char* key), {
  var answer;
  try {
    var k = UTF8ToString(key);
    var v = window.localStorage.getItem(k);
    var n = 1;
    while (window.localStorage.getItem(k + ".damaged-" + n) != null) ++n;
    var aside = k + ".damaged-" + n;
    window.localStorage.setItem(aside, v == null ? "" : v);
    window.localStorage.removeItem(k);
    answer = "G" + aside;
  } catch (e) {
    answer = "E" + (e && e.name ? e.name : String(e));
  }
  var size = lengthBytesUTF8(answer) + 1;
  var out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});

// 1 when localStorage can be reached at all.
EM_JS(int, TareStoreReachable, (), {
  try {
    window.localStorage.getItem("tare.probe");
    return 1;
  } catch (e) {
    return 0;
  }
});

// clang-format on

std::string TakeWebAnswer(char* answer) {
  std::string text = answer ? answer : "E";
  std::free(answer);
  return text;
}

class WebMedium : public storage::Medium {
 public:
  explicit WebMedium(const std::string& key) : usable_(TareStoreReachable() != 0) {
    if (!usable_)
      std::fprintf(stderr,
                   "tare: warning: the browser refuses its stored data; play goes on, but %s is not kept\n",
                   key.c_str());
  }
  // A store that cannot be read is never written: that could replace
  // values the game did not see.
  bool readable() const override { return usable_; }
  bool writable() const override { return usable_; }
  storage::ReadResult Read(const std::string& name, size_t maxBytes, std::string* text,
                           std::string* reason) override {
    const std::string answer = TakeWebAnswer(TareStoreRead(name.c_str(), double(maxBytes)));
    switch (answer[0]) {
      case 'G':
        *text = answer.substr(1);
        return storage::ReadResult::Good;
      case 'M':
        return storage::ReadResult::Missing;
      case 'L':
        *reason = "larger than " + std::to_string(maxBytes / 1024) + " KiB";
        return storage::ReadResult::Damaged;
      default:
        *reason = "cannot be read: " + answer.substr(1);
        return storage::ReadResult::Damaged;
    }
  }
  bool Write(const std::string& name, const std::string& text, std::string* error) override {
    *error = TakeWebAnswer(TareStoreWrite(name.c_str(), text.c_str()));
    return error->empty();
  }
  std::string SetAside(const std::string& name, std::string* error) override {
    const std::string answer = TakeWebAnswer(TareStoreSetAside(name.c_str()));
    if (answer[0] == 'G') return answer.substr(1);
    *error = answer.substr(1);
    return {};
  }
  std::string Shown(const std::string& name) const override { return "localStorage[\"" + name + "\"]"; }

 private:
  bool usable_;
};

}  // namespace

std::unique_ptr<Settings> CreateWebSettings(const std::string& key, std::vector<std::string> knownKeys) {
  return std::make_unique<StoredSettings>(std::make_unique<WebMedium>(key), key, std::move(knownKeys));
}

std::unique_ptr<Progress> CreateWebProgress(const std::string& key, std::vector<std::string> knownKeys) {
  return std::make_unique<StoredProgress>(std::make_unique<WebMedium>(key), key, std::move(knownKeys));
}

}  // namespace tare

#endif  // __EMSCRIPTEN__
