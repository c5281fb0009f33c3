/*
 * Runs the level generator from the command line. WantsGenerate tells whether the arguments ask
 * for it, and RunGenerate then parses them, builds one Generator over the content folder and makes
 * count levels from consecutive seeds. The level text goes to stdout or to a file per seed, while
 * the report on each goes to stderr, so redirected output holds levels alone. The exit code is 0
 * when every level came out as asked, 1 when one failed or missed its difficulty, and 2 for bad
 * arguments, a generator error or a failed write.
 */
#include "tools/generator/Generate.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/platform/Platform.h"
#include "game/generator/Generator.h"

namespace tare {

namespace {

constexpr const char* kGenerateUsage =
    "usage: tare --generate --seed N [--difficulty D] [--count K] [--family F]... [--out DIR] [--content DIR]\n"
    "                       [--template FILE] [--layout any|shipped|mirrored]\n"
    "       tare --generate --templates [--content DIR]";

// The values are what holds when an option is not given. A difficultyTenths of 0 can mean "not
// given" because a parsed one is at least 10.
struct GenerateOptions {
  uint64_t seed = 0;
  bool seedGiven = false;
  int difficultyTenths = 0;
  uint64_t count = 1;
  std::vector<std::string> families;
  std::string out;
  std::string content = DefaultContentDir();
  std::string templateFile;
  generator::Layout layout = generator::Layout::Any;
  bool listTemplates = false;
};

// Digits only, because stoull by itself would take signs and leading spaces. The longest text let
// through, nineteen nines, is below 2^64, so stoull cannot overflow and throw.
bool ParseGenerateWhole(const std::string& text, uint64_t* out) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = std::stoull(text);
  return true;
}

// "6.5" as 65 tenths, read as digits (no float): from 1 to 30.
bool ParseGenerateTenths(const std::string& text, int* out) {
  // Without a dot the whole text is the number and the tenth is 0. "6.5" gives 6 * 10 + 5 = 65,
  // while "6.", ".5" and "6.55" are refused because each side needs digits and the tenth exactly
  // one.
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot),
                    tenth = dot == std::string::npos ? "0" : text.substr(dot + 1);
  uint64_t w = 0, t = 0;
  // Bounding w first keeps the sum small enough for the cast to int; "30.1" passes here as 301 and
  // is refused by the range below.
  if (!ParseGenerateWhole(whole, &w) || tenth.size() != 1 || !ParseGenerateWhole(tenth, &t) || w > 30)
    return false;
  *out = static_cast<int>(w * 10 + t);
  return *out >= 10 && *out <= 300;
}

// Expects error to be empty on entry, since the result at the end is whether it still is. Problems
// in a single argument return at once; the checks across options wait until after the loop, so
// options may come in any order.
bool ParseGenerate(int argc, char** argv, GenerateOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--generate") continue;
    if (a == "--templates") {
      o->listTemplates = true;
      continue;
    }
    const bool takesValue = a == "--seed" || a == "--difficulty" || a == "--count" || a == "--family" ||
                            a == "--out" || a == "--content" || a == "--template" || a == "--layout";
    if (!takesValue) {
      *error = "unknown argument '" + a + "'";
      return false;
    }
    if (i + 1 >= argc) {
      *error = a + " needs a value";
      return false;
    }
    const std::string v = argv[++i];
    // The assignment inside the condition is meant: it records whether the seed was read and tests
    // it in one go.
    if (a == "--seed" && !(o->seedGiven = ParseGenerateWhole(v, &o->seed))) {
      *error = "--seed wants a whole number from 0, not '" + v + "'";
      return false;
    }
    if (a == "--difficulty" && !ParseGenerateTenths(v, &o->difficultyTenths)) {
      *error = "--difficulty wants a figure from 1 to 30 with at most one decimal (6.5), not '" + v + "'";
      return false;
    }
    if (a == "--count" && (!ParseGenerateWhole(v, &o->count) || o->count < 1 || o->count > 100000)) {
      *error = "--count wants a whole number from 1 to 100000, not '" + v + "'";
      return false;
    }
    // Families add up over repeated options; for the other options with a value the last one given
    // wins.
    if (a == "--family") o->families.push_back(v);
    if (a == "--out") o->out = v;
    if (a == "--content") o->content = v;
    if (a == "--template") o->templateFile = v;
    if (a == "--layout") {
      if (v != "any" && v != "shipped" && v != "mirrored") {
        *error = "--layout wants any, shipped or mirrored, not '" + v + "'";
        return false;
      }
      o->layout = v == "shipped"    ? generator::Layout::AsShipped
                  : v == "mirrored" ? generator::Layout::Mirrored
                                    : generator::Layout::Any;
    }
  }
  // These three checks do not return, so when several fail the message of the last one is shown.
  // Listing templates needs no seed, but the family and count checks still apply to it.
  if (!o->seedGiven && !o->listTemplates) *error = "--seed is needed: the same seed makes the same level";
  for (const std::string& f : o->families) {
    const auto& names = generator::Generator::FamilyNames();
    if (std::find(names.begin(), names.end(), f) == names.end())
      *error = "--family '" + f + "' is none of liquids, fire, tools, fruit";
  }
  if (o->count > 1 && o->out.empty()) *error = "--count above 1 needs --out DIR (one file a level)";
  return error->empty();
}

std::string GeneratedFigure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

bool WantsGenerate(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--generate") return true;
  return false;
}

int RunGenerate(int argc, char** argv) {
  GenerateOptions o;
  std::string error;
  if (!ParseGenerate(argc, argv, &o, &error)) {
    std::fprintf(stderr, "tare --generate: %s\n%s\n", error.c_str(), kGenerateUsage);
    return 2;
  }
  generator::Generator gen(o.content);
  if (!gen.error().empty()) {
    std::fprintf(stderr, "tare --generate: %s\n", gen.error().c_str());
    return 2;
  }
  if (o.listTemplates) {
    for (const std::string& t : gen.Templates()) std::printf("%s\n", t.c_str());
    return 0;
  }
  int code = 0;
  for (uint64_t i = 0; i < o.count; ++i) {
    // Seed 7 with a count of 3 makes levels 7, 8 and 9, and any of them can be made again alone by
    // its own seed. The limits on seed and count keep the sum below 2^64.
    const uint64_t seed = o.seed + i;
    const auto started = std::chrono::steady_clock::now();
    const generator::GeneratedLevel level =
        gen.Generate({seed, o.difficultyTenths, o.families, o.templateFile, o.layout});
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // A seed without a level is reported and skipped; the remaining seeds still run, and the exit
    // code remembers it.
    if (!level.ok) {
      std::fprintf(stderr, "seed %" PRIu64 ": no level: %s\n", seed, level.error.c_str());
      code = 1;
      continue;
    }
    std::string where = "stdout";
    if (o.out.empty()) {
      std::fputs(level.text.c_str(), stdout);
    } else {
      where = o.out + "/generated_" + std::to_string(seed) + ".json";
      std::string why;
      // An existing folder is no error for create_directories, so calling it for each level is
      // harmless. The error_code form reports through ec and not by a throw.
      std::error_code ec;
      std::filesystem::create_directories(o.out, ec);
      if (ec) why = ec.message();
      if (ec || !WriteFileAtomically(where, level.text.data(), level.text.size(), false, &why)) {
        std::fprintf(stderr, "tare --generate: cannot write '%s': %s\n", where.c_str(), why.c_str());
        // Unlike a seed without a level, a failed write ends the whole run; files written before
        // it stay.
        return 2;
      }
    }
    // A level that missed the asked difficulty has been written all the same; the exit code and
    // the report line tell it apart.
    if (!level.difficultyMet) code = 1;
    std::fprintf(
        stderr, "seed %" PRIu64 ": %s from %s%s, %zu moves, difficulty %s%s, %d attempt%s, %.0f ms -> %s\n",
        seed, level.families.empty() ? "?" : level.families[0].c_str(), level.templateFile.c_str(),
        level.mirrored ? " (mirrored)" : "", level.analysis.shortest.size(),
        GeneratedFigure(level.analysis.difficulty).c_str(), level.difficultyMet ? "" : " (missed the ask)",
        level.attempts, level.attempts == 1 ? "" : "s", ms, where.c_str());
  }
  return code;
}

}  // namespace tare
