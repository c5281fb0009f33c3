#include "game/generator/Variation.h"

#include <algorithm>
#include <functional>
#include <numeric>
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
// How often a prop's weight moves a step off the level's proportions.
constexpr int kVaryNudgePercent = 35;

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

// Zeros stay zeros; a positive number keeps at least one unit and no more digits than it had.
int64_t Kept(int64_t v, int64_t varied, int64_t unit) {
  if (v <= 0) return v;
  return std::clamp<int64_t>(varied, unit, std::max(unit, DigitCap(v) / unit * unit));
}

}  // namespace

void VaryNumbers(ordered_json& level, Prng& rng) {
  if (!level.contains("objects") || !level["objects"].is_array() || level["objects"].empty()) return;
  ordered_json& root = level["objects"][0];
  int64_t step = 0;  // the greatest common divisor of the level's numbers
  ForEachOverrideEntry(root, [&](ordered_json& fields) {
    for (auto& [name, value] : fields.items())
      if (VariedField(name) && value.is_number_integer() && value.get<int64_t>() > 0)
        step = std::gcd(step, value.get<int64_t>());
  });
  if (step == 0) return;
  // The new step: the old one scaled, rounded to 5 where the old one was a multiple of 5.
  const int64_t round = step % 5 == 0 ? 5 : 1;
  const int64_t factor = rng.Between(kVaryLowPercent, kVaryHighPercent);
  const int64_t newStep = std::max(round, (step * factor / 100 + round / 2) / round * round);
  ForEachOverrideEntry(root, [&](ordered_json& fields) {
    for (auto& [name, value] : fields.items()) {
      if (!VariedField(name) || !value.is_number_integer()) continue;
      const int64_t v = value.get<int64_t>();
      int64_t varied = v / step * newStep;
      if (name == "weight" && rng.Percent(kVaryNudgePercent)) varied += newStep * (rng.Percent(50) ? 1 : -1);
      value = Kept(v, varied, round);
    }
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
