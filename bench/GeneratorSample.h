#pragma once
// One accepted generated level's time, over a run of seeds (seed s asks for
// difficulty 4 + s mod 7, as `make generate-check` does), beside the solver's
// own time on the shipped template each level was made from (a search and
// its analysis: a level of the same size). Shared by the desktop benchmark
// and the browser's (tests/web/generator).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/generator/Generator.h"
#include "game/solver/Analysis.h"
#include "game/solver/Explorer.h"

namespace tare::bench {

struct GeneratorFigures {
  size_t levels = 0;
  size_t met = 0;  // within the difficulty tolerance
  double setupMs = 0;
  double medianMs = 0, maxMs = 0;
  double refMedianMs = 0;  // the solver on the shipped templates
};

inline int AskedTenths(uint64_t seed) {
  return static_cast<int>(10 * (4 + seed % 7));
}

inline generator::GeneratorRequest Asked(uint64_t seed) {
  generator::GeneratorRequest r;
  r.seed = seed;
  r.difficultyTenths = AskedTenths(seed);
  return r;
}

inline double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

inline GeneratorFigures MeasureGenerator(const std::string& content, uint64_t firstSeed, size_t count) {
  GeneratorFigures f;
  auto t = std::chrono::steady_clock::now();
  generator::Generator gen(content);
  f.setupMs = MsSince(t);
  std::vector<double> ms;
  std::vector<std::string> templates;
  for (uint64_t seed = firstSeed; seed < firstSeed + count; ++seed) {
    t = std::chrono::steady_clock::now();
    const generator::GeneratedLevel level = gen.Generate(Asked(seed));
    ms.push_back(MsSince(t));
    if (!level.ok) continue;
    ++f.levels;
    f.met += level.difficultyMet ? 1 : 0;
    templates.push_back(level.templateFile);
  }
  f.medianMs = MedianOf(ms);
  f.maxMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());

  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  World world;
  ContentLoader loader(world, registry, content);
  std::vector<double> ref;
  for (const std::string& file : templates) {
    Object* level = loader.LoadTemplate(file);
    if (!level) continue;
    t = std::chrono::steady_clock::now();
    solver::Sandbox sandbox;
    solver::Explorer explorer(sandbox);
    const solver::LevelAnalysis a = solver::Analysis::Of(explorer.Explore(*level));
    ref.push_back(MsSince(t));
    (void)a;
  }
  f.refMedianMs = MedianOf(ref);
  return f;
}

}  // namespace tare::bench
