// libFuzzer harness: the driver's line parser. Every line must be read or
// refused with a sentence, and whatever the parser hands on must be safe to
// echo in a JSON answer (valid UTF-8, no control characters) and in range.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/Platform.h"

namespace {

bool Safe(const std::string& s) {
  for (unsigned char c : s)
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  tare::DriverCommand c;
  std::string error;
  const bool ok = tare::ParseDriverLine(line, &c, &error);
  nlohmann::json answer = ok ? nlohmann::json{{"ok", true}, {"name", c.name}, {"words", c.words}}
                             : nlohmann::json{{"ok", false}, {"error", error}};
  const std::string text = answer.dump();  // throws (and so crashes) on bad UTF-8
  if (text.find('\n') != std::string::npos) std::abort();
  if (!ok) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (c.frames < 0 || c.frames > 10000000) std::abort();
  if (!std::isfinite(c.seconds) || c.seconds < 0 || c.seconds > 100000) std::abort();
  if (!std::isfinite(c.point.x) || !std::isfinite(c.point.y) || std::fabs(c.point.x) > 1e5f ||
      std::fabs(c.point.y) > 1e5f)
    std::abort();
  for (const std::string& w : c.words)
    if (!Safe(w)) std::abort();
  return 0;
}
