/*
 * Sorts interaction kinds into families one at a time and gathers the distinct results, so the
 * output can be shorter than the input.
 */
#include "game/generator/LevelFamilies.h"

#include <algorithm>

namespace tare::generator {

namespace {

const char* FamilyOfKind(const std::string& kind, bool flamethrower) {
  // Tested first, since no later test matches melt or dry: without a flamethrower both fall
  // through to liquids, as an unknown kind does.
  if ((kind == "melt" || kind == "dry") && flamethrower) return "fire";
  if (kind == "drill" || kind == "char") return "fire";
  if (kind == "chop" || kind == "grind" || kind == "file" || kind == "fit") return "tools";
  if (kind == "cut") return "fruit";
  return "liquids";  // pour, soak, squeeze, boil, salt, dissolve, dry, melt
}

}  // namespace

std::vector<std::string> FamiliesOfKinds(const std::vector<std::string>& kinds, bool flamethrower) {
  std::vector<std::string> out;
  for (const std::string& k : kinds) {
    const std::string f = FamilyOfKind(k, flamethrower);
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  }
  return out;
}

}  // namespace tare::generator
