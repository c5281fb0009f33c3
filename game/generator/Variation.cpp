#include "game/generator/Variation.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tare::generator {

namespace {

using nlohmann::ordered_json;

constexpr int64_t kVaryMaxValue = 999;
// The level's factor: numbers shrink more often than they grow, so that what
// a badge shows mid-solution stays about as wide as the template's.
constexpr int64_t kVaryLowPercent = 50;
constexpr int64_t kVaryHighPercent = 115;

bool VariedField(const std::string& name) {
  return name == "weight" || name == "minWeight" || name == "maxWeight" || name == "changeWeight" ||
         name.rfind("weightReduce", 0) == 0 || name.rfind("weightAdd", 0) == 0;
}

// Every component entry of every override in the level: {"Class": {fields}}.
void ForEachOverrideEntry(ordered_json& object, const std::function<void(ordered_json& fields)>& fn) {
  if (!object.is_object()) return;
  if (auto o = object.find("override"); o != object.end() && o->is_object())
    for (auto& [path, classes] : o->items())
      if (classes.is_object())
        for (auto& [type, fields] : classes.items())
          if (fields.is_object()) fn(fields);
  if (auto c = object.find("children"); c != object.end() && c->is_array())
    for (ordered_json& child : *c) ForEachOverrideEntry(child, fn);
}

// The largest number of as many digits as `v` has: a badge never grows wider.
int64_t DigitCap(int64_t v) {
  int64_t cap = 9;
  while (cap < v && cap < kVaryMaxValue) cap = cap * 10 + 9;
  return std::min(cap, kVaryMaxValue);
}

int64_t Varied(int64_t v, int64_t factorPercent, int64_t unit, Prng& rng) {
  if (v <= 0) return v;
  int64_t x = v * factorPercent / 100;
  if (rng.Percent(50)) x += unit * rng.Between(-2, 2);
  x = (x + unit / 2) / unit * unit;
  return std::clamp<int64_t>(x, unit, DigitCap(v) / unit * unit);
}

}  // namespace

void VaryNumbers(ordered_json& level, Prng& rng) {
  if (!level.contains("objects") || !level["objects"].is_array() || level["objects"].empty()) return;
  ordered_json& root = level["objects"][0];
  bool fives = true;
  ForEachOverrideEntry(root, [&](ordered_json& fields) {
    for (auto& [name, value] : fields.items())
      if (VariedField(name) && value.is_number_integer() && value.get<int64_t>() % 5 != 0) fives = false;
  });
  const int64_t unit = fives ? 5 : 1;
  const int64_t factor = rng.Between(kVaryLowPercent, kVaryHighPercent);
  ForEachOverrideEntry(root, [&](ordered_json& fields) {
    for (auto& [name, value] : fields.items())
      if (VariedField(name) && value.is_number_integer())
        value = Varied(value.get<int64_t>(), factor, unit, rng);
    const auto get = [&](const char* key) {
      const auto it = fields.find(key);
      return it != fields.end() && it->is_number_integer() ? it->get<int64_t>() : int64_t{-1};
    };
    const int64_t lo = get("minWeight"), hi = get("maxWeight"), w = get("weight");
    if (lo >= 0 && hi >= 0 && lo > hi) {
      fields["minWeight"] = hi;
      fields["maxWeight"] = lo;
    }
    if (w < 0) return;
    int64_t kept = w;
    if (get("minWeight") >= 0) kept = std::max(kept, get("minWeight"));
    if (get("maxWeight") >= 0) kept = std::min(kept, get("maxWeight"));
    fields["weight"] = kept;
  });
}

}  // namespace tare::generator
