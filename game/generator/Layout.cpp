#include "game/generator/Layout.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/generator/CanonicalJson.h"

namespace tare::generator {

namespace {

using nlohmann::ordered_json;

// A number's canonical text as an integer and its count of decimals
// ("9.44": 944 and 2); false for a text with an exponent.
bool DecimalOf(const ordered_json& v, int64_t* units, int* decimals) {
  const std::string text = CanonicalNumber(v);
  if (text.find_first_of("eE") != std::string::npos || text.size() > 17) return false;
  const size_t point = text.find('.');
  const std::string digits =
      point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
  *decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  *units = std::strtoll(digits.c_str(), nullptr, 10);
  return true;
}

// 20 - x, computed in decimal and written back as the number that text reads.
ordered_json MirroredX(const ordered_json& x) {
  int64_t units = 0;
  int decimals = 0;
  if (!x.is_number() || !DecimalOf(x, &units, &decimals) || decimals > 8) return x;
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const int64_t mirrored = 2 * kMirrorAxisHundredths * scale / 100 - units;
  if (decimals == 0 && x.is_number_integer()) return mirrored;
  const int64_t whole = mirrored / scale, part = std::llabs(mirrored % scale);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%lld.%0*lld", mirrored < 0 && whole == 0 ? "-" : "",
                static_cast<long long>(whole), decimals, static_cast<long long>(part));
  return std::strtod(buf, nullptr);
}

// A turn the other way; no turn stays as it is written (0, not -0.0).
ordered_json Negated(const ordered_json& v) {
  if (!v.is_number() || v.get<double>() == 0.0) return v;
  if (v.is_number_integer()) return -v.get<int64_t>();
  if (v.is_number_float()) return -v.get<double>();
  return v;
}

void MirrorPosition(ordered_json& p, bool local) {
  if (!p.is_array() || p.size() != 3) return;
  p[0] = local ? Negated(p[0]) : MirroredX(p[0]);
}

void MirrorRotation(ordered_json& r) {
  if (!r.is_array() || r.size() != 3) return;
  r[1] = Negated(r[1]);
  r[2] = Negated(r[2]);
}

// The level's authored objects: its root's children lie in the table's
// space (the root stands at the origin), theirs in their parents'.
void MirrorObject(ordered_json& o, bool local) {
  if (!o.is_object()) return;
  if (auto p = o.find("position"); p != o.end()) MirrorPosition(*p, local);
  if (auto r = o.find("rotation"); r != o.end()) MirrorRotation(*r);
  if (auto c = o.find("children"); c != o.end() && c->is_array())
    for (ordered_json& child : *c) MirrorObject(child, true);
}

}  // namespace

void MirrorLayout(ordered_json& level) {
  if (!level.contains("objects") || !level["objects"].is_array() || level["objects"].empty()) return;
  ordered_json& root = level["objects"][0];
  if (auto c = root.find("children"); c != root.end() && c->is_array())
    for (ordered_json& child : *c) MirrorObject(child, false);
  if (auto cs = root.find("components"); cs != root.end() && cs->is_array())
    for (ordered_json& comp : *cs) {
      if (!comp.is_object() || comp.value("type", "") != "Map") continue;
      if (auto pos = comp.find("propsPos"); pos != comp.end() && pos->is_array())
        for (ordered_json& p : *pos) MirrorPosition(p, false);
      if (auto rot = comp.find("propsRotate"); rot != comp.end() && rot->is_array())
        for (ordered_json& r : *rot) MirrorRotation(r);
    }
}

}  // namespace tare::generator
