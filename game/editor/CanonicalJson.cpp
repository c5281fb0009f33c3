/*
 * Turns a JSON value into one fixed text layout, trying each non-empty container on one line first
 * and breaking it only when that line is too deep or too wide. Render recurses into a broken
 * container and passes down the columns its indent or key already takes, while Inline writes the
 * one-line form used by both the width test and the result.
 */
#include "game/editor/CanonicalJson.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tare::editor {

namespace {

using nlohmann::ordered_json;

constexpr size_t kCanonicalWidth = 110;

int Depth(const ordered_json& v) {
  if (!v.is_structured()) return 0;
  int deepest = 0;
  for (const ordered_json& e : v) deepest = std::max(deepest, Depth(e));
  return 1 + deepest;
}

// A float at ten significant digits, then in its shortest form; a whole one keeps its ".0".
std::string CanonicalNumber(const ordered_json& v) {
  if (!v.is_number_float()) return v.dump();
  char buf[32];
  // The round trip drops digits past the tenth: 0.30000000000000004 prints as 0.3, reads back as
  // the double nearest 0.3 and dumps as "0.3".
  std::snprintf(buf, sizeof buf, "%.10g", v.get<double>());
  return ordered_json(std::strtod(buf, nullptr)).dump();
}

std::string Inline(const ordered_json& v) {
  if (v.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Inline(v[i]);
    return out + "]";
  }
  if (v.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [k, e] : v.items()) {
      out += (first ? "" : ", ") + ordered_json(k).dump(-1, ' ', false) + ": " + Inline(e);
      first = false;
    }
    return out + "}";
  }
  if (v.is_number()) return CanonicalNumber(v);
  return v.dump(-1, ' ', false);
}

// Columns are characters, not bytes.
size_t Columns(const std::string& text) {
  return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xc0) != 0x80; }));
}

std::string Render(const ordered_json& v, size_t level, size_t used) {
  if (!v.is_structured() || v.empty()) return Inline(v);
  const std::string line = Inline(v);
  // `used` is what stands before the value on its line, and the extra 1 leaves room for a comma.
  // An element at indent 2 may be 107 columns wide (2 + 107 + 1 = 110); at 108 it is broken.
  if (Depth(v) <= 3 && used + Columns(line) + 1 <= kCanonicalWidth) return line;
  const std::string pad(2 * (level + 1), ' ');
  std::string out = v.is_array() ? "[\n" : "{\n";
  bool first = true;
  if (v.is_array()) {
    for (const ordered_json& e : v) {
      out += (first ? "" : ",\n") + pad + Render(e, level + 1, pad.size());
      first = false;
    }
  } else {
    for (const auto& [k, e] : v.items()) {
      const std::string head = pad + ordered_json(k).dump(-1, ' ', false) + ": ";
      out += (first ? "" : ",\n") + head + Render(e, level + 1, Columns(head));
      first = false;
    }
  }
  return out + "\n" + std::string(2 * level, ' ') + (v.is_array() ? "]" : "}");
}

}  // namespace

std::string CanonicalJson(const ordered_json& value) {
  return Render(value, 0, 0) + "\n";
}

}  // namespace tare::editor
