#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace tare {

namespace {

void SplitInto(const std::string& list, char separator, std::vector<std::string>* out) {
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(separator, start), list.size());
    if (end > start) out->push_back(list.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> SystemLanguages() {
  std::vector<std::string> out;
#if defined(__EMSCRIPTEN__)
  const char* list = emscripten_run_script_string(
      "(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || "
      "'']).join(',')");
  if (list) SplitInto(list, ',', &out);
#else
  // LANGUAGE is a list of preferences, heeded unless the locale is the
  // plain C one; the first of the locale variables that is set wins.
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  const std::string chosen = locale ? locale : "";
  const std::string base = chosen.substr(0, chosen.find('.'));
  const char* preferences = std::getenv("LANGUAGE");
  if (preferences && *preferences && !base.empty() && base != "C" && base != "POSIX")
    SplitInto(preferences, ':', &out);
  if (!chosen.empty()) out.push_back(chosen);
#endif
  return out;
}

}  // namespace tare
