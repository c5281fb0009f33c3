// The reading of recipes and the score: each value checked where it is read,
// each problem named by its JSON pointer, so that no number the synthesis or
// the composer uses can be out of the range they were written for.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/audio/SynthParts.h"

namespace tare::synth {

using nlohmann::json;

// The key must exist, as at() throws otherwise. The child shares the error string, so a problem
// found deeper down reaches the same caller with its full path.
JsonReader JsonReader::Child(const std::string& key) const {
  return JsonReader(object_.at(key), At(key), error_);
}

// False for a value that is not an object too, so optional reads treat its fields as absent.
bool JsonReader::Has(const char* key) const {
  return object_.is_object() && object_.contains(key);
}

const json& JsonReader::Get(const char* key) const {
  return object_.at(key);
}

// Always returns false, so that a check can report and leave in one statement. A null error_ drops
// the message.
bool JsonReader::Fail(const std::string& path, const std::string& message) {
  if (error_) *error_ = path + ": " + message;
  return false;
}

bool JsonReader::OnlyKeys(std::initializer_list<const char*> known) {
  for (const auto& item : object_.items()) {
    const bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; });
    if (ok) continue;
    std::string list;
    for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
    return Fail(At(item.key()), "unknown field; expected one of " + list);
  }
  return true;
}

// A missing key is a success and leaves *out alone, so the caller puts the default there
// beforehand.
bool JsonReader::Number(const char* key, double lo, double hi, double* out) {
  if (!Has(key)) return true;
  return NumberAt(Get(key), At(key), lo, hi, out);
}

bool JsonReader::NumberAt(const json& j, const std::string& path, double lo, double hi, double* out) {
  if (!j.is_number()) return Fail(path, "expected a number from " + Text(lo) + " to " + Text(hi));
  const double v = j.get<double>();
  // NaN would slip through both comparisons, hence the separate finite test. *out is written only
  // once the value has passed.
  if (!std::isfinite(v) || v < lo || v > hi)
    return Fail(path, Text(v) + " is out of range; expected " + Text(lo) + " to " + Text(hi));
  *out = v;
  return true;
}

bool JsonReader::Whole(const char* key, double lo, double hi, double* out) {
  // Starts from the caller's default, which therefore has to be whole as well when the key is
  // missing. 3.0 passes, 3.5 does not.
  double v = *out;
  if (!Number(key, lo, hi, &v)) return false;
  if (v != std::floor(v)) return Fail(At(key), Text(v) + " is not a whole number");
  *out = v;
  return true;
}

// A single number sets both ends: 0.4 gives low and high 0.4, while [0.2, 0.6] gives each its own.
// After a failure *low may already be overwritten, so use the two only on true.
bool JsonReader::Range(const char* key, double lo, double hi, double* low, double* high) {
  if (!Has(key)) return true;
  const json& j = Get(key);
  if (j.is_number()) {
    if (!NumberAt(j, At(key), lo, hi, low)) return false;
    *high = *low;
    return true;
  }
  if (!j.is_array() || j.size() != 2) return Fail(At(key), "expected a number or a [low, high] pair");
  if (!NumberAt(j[0], At(key) + "/0", lo, hi, low) || !NumberAt(j[1], At(key) + "/1", lo, hi, high))
    return false;
  if (*low > *high) return Fail(At(key), "the low end is above the high end");
  return true;
}

// Unlike Number, a missing key is an error here. Only the kind and the count are checked; the
// entries are left to the caller.
bool JsonReader::List(const char* key, size_t least, size_t most, const char* what) {
  const std::string expected =
      "expected a list of " + std::to_string(least) + " to " + std::to_string(most) + " " + what;
  if (!Has(key)) return Fail(At(key), "missing; " + expected);
  const json& j = Get(key);
  if (!j.is_array()) return Fail(At(key), expected);
  if (j.size() < least || j.size() > most)
    return Fail(At(key), std::to_string(j.size()) + " entries; " + expected);
  return true;
}

bool JsonReader::Map(const char* key, size_t least, size_t most, const char* what) {
  const std::string expected =
      "expected an object of " + std::to_string(least) + " to " + std::to_string(most) + " " + what;
  if (!Has(key)) return Fail(At(key), "missing; " + expected);
  const json& j = Get(key);
  if (!j.is_object()) return Fail(At(key), expected);
  if (j.size() < least || j.size() > most)
    return Fail(At(key), std::to_string(j.size()) + " entries; " + expected);
  return true;
}

// Escapes a key for a JSON pointer in one pass, so a "~" it has just written is not escaped again:
// "a/b~c" becomes "a~1b~0c".
std::string JsonReader::Escaped(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string JsonReader::Text(double v) {
  char text[32];
  // Ten significant digits keep messages short, 0.5 and not 0.500000, and fit the buffer even with
  // a sign and a three-digit exponent.
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

}  // namespace tare::synth
