/*
 * Turns an ordered JSON value into text with one fixed layout. Render walks down from the top and,
 * at each array or object, picks either the one-line form from Inline or one member per line,
 * handing down the indent level and the columns already taken. Floats on both paths are rounded by
 * Number before ShortestFloat spells them out.
 */
#include "game/generator/CanonicalJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tare::generator {

namespace {

using nlohmann::ordered_json;

constexpr size_t kCanonicalWidth = 110;
constexpr int kCanonicalInlineDepth = 3;

// Columns as the formatter counts them: characters, not UTF-8 bytes.
size_t Columns(const std::string& text) {
  size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Nesting levels of containers: a scalar is 0, [] is 1 and [[1]] is 2.
int Depth(const ordered_json& v) {
  if (!v.is_array() && !v.is_object()) return 0;
  int deepest = 0;
  for (const ordered_json& e : v) deepest = std::max(deepest, Depth(e));
  return 1 + deepest;
}

// The shortest decimal digits that read back as `v`, laid out as a
// shortest-repr float prints them: positional from 1e-4 up to 1e16, else
// with an exponent ("1e-05", "1e+16"); a whole number keeps its ".0".
std::string ShortestFloat(double v) {
  char buf[40];
  int precision = 1;
  // Tries 1 to 16 significant digits; 17 needs no test, since that many bring any double back
  // exactly.
  for (; precision < 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
  std::string text = buf;
  const size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits;
  // Keeps the digits alone; the minus sign comes back through signbit, which also tells -0.0 from
  // 0.0.
  for (size_t i = 0; i < e; ++i)
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  const std::string sign = std::signbit(v) ? "-" : "";
  if (exponent < -4 || exponent >= 16) {
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + mantissa + exp;
  }
  // 0.0015 has digits "15" and exponent -3, so two zeros go after "0.".
  if (exponent < 0) return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t point = static_cast<size_t>(exponent) + 1;
  // 10.0 has the single digit "1" but needs two before the point, so it is padded to "10" and gets
  // ".0".
  if (digits.size() <= point) return sign + digits + std::string(point - digits.size(), '0') + ".0";
  return sign + digits.substr(0, point) + "." + digits.substr(point);
}

std::string Number(const ordered_json& v) {
  if (!v.is_number_float()) return v.dump();
  char buf[40];
  // Rounding to ten digits first drops arithmetic noise: 0.30000000000000004 comes out as 0.3.
  // Integers skip this and keep all their digits.
  std::snprintf(buf, sizeof buf, "%.10g", v.get<double>());
  return ShortestFloat(std::strtod(buf, nullptr));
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
    for (const auto& [key, value] : v.items()) {
      out += (first ? "" : ", ") + ordered_json(key).dump(-1, ' ', true) + ": " + Inline(value);
      first = false;
    }
    return out + "}";
  }
  if (v.is_number()) return Number(v);
  return v.dump(-1, ' ', false);
}

// `used` is what the indent and key already occupy on the line: with 4 used, a 105-column form
// still fits and a 106-column one is broken up. Scalars and empty containers stay on one line
// whatever their width.
std::string Render(const ordered_json& v, size_t level, size_t used) {
  if ((!v.is_array() && !v.is_object()) || v.empty()) return Inline(v);
  const std::string oneLine = Inline(v);
  // The comma that may follow is counted, so a fitting line never passes the width.
  if (Depth(v) <= kCanonicalInlineDepth && used + Columns(oneLine) + 1 <= kCanonicalWidth) return oneLine;
  const std::string pad((level + 1) * 2, ' ');
  std::string out = v.is_array() ? "[\n" : "{\n";
  bool first = true;
  if (v.is_array()) {
    for (const ordered_json& e : v) {
      out += (first ? "" : ",\n") + pad + Render(e, level + 1, pad.size());
      first = false;
    }
  } else {
    for (const auto& [key, value] : v.items()) {
      const std::string head = pad + ordered_json(key).dump(-1, ' ', false) + ": ";
      out += (first ? "" : ",\n") + head + Render(value, level + 1, Columns(head));
      first = false;
    }
  }
  return out + "\n" + std::string(level * 2, ' ') + (v.is_array() ? "]" : "}");
}

}  // namespace

std::string CanonicalNumber(const ordered_json& number) {
  return Number(number);
}

std::string CanonicalJson(const ordered_json& value) {
  return Render(value, 0, 0) + "\n";
}

}  // namespace tare::generator
