#pragma once
// What the hint benchmarks measure, on the desktop and in the browser: hints
// searched from the level as it stands, from states that play reaches in
// every shipped level and in levels built to be hard on a search (the
// two largest shipped levels, the juice boiled and the fire workshop, each
// with two 1 g props beside it; plain levels of ten and twelve props), each
// timed alone; and the hint book of each level (its whole graph, which the
// game searches in slices while the level is played).

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/core/MapManager.h"
#include "game/solver/Explorer.h"
#include "game/solver/Hint.h"
#include "game/solver/HintBook.h"
#include "game/solver/Sandbox.h"

namespace tare::bench {

struct HintFigures {
  size_t hints = 0;
  size_t maxStates = 0;  // the most states one hint took
  double meanMs = 0.0;
  double maxMs = 0.0;
};

struct BookFigures {
  size_t books = 0;
  size_t maxStates = 0;  // the largest whole graph
  double maxMs = 0.0;    // the longest whole search, its slices put together
};

// The hard levels, as tests/fixtures/solver holds them.
inline const std::vector<std::string> kHardLevels = {"workshop_grams", "juice_grams", "ten_plain",
                                                     "twelve_plain"};

class HintSample {
 public:
  static constexpr size_t kStatesPerLevel = 12;

  // `content` holds the shipped content, and `hardDir` (a folder inside it)
  // the hard levels.
  HintSample(const std::string& content, const std::string& hardDir) {
    RegisterEngineComponents(registry_);
    RegisterGameComponents(registry_);
    loader_ = std::make_unique<ContentLoader>(world_, registry_, content);
    if (!loader_->LoadScene("scene.json")) return;
    world_.Frame(0.01);
    for (const Ref<Map>& m : MapManager::Instance(world_)->maps)
      if (m) Collect(m->object(), &shipped_);
    for (const std::string& name : kHardLevels)
      if (Object* level = loader_->LoadTemplate(hardDir + "/" + name + ".json")) Collect(*level, &hard_);
  }

  // Every sampled state's hint, stepped from event to event (0) or at a fixed step.
  HintFigures Measure(double fixedStep, bool hard = false) const {
    HintFigures f;
    for (const Object* s : hard ? hard_ : shipped_) {
      solver::Sandbox sandbox(fixedStep);
      const auto start = std::chrono::steady_clock::now();
      const solver::Hint hint = solver::FindHint(*s, sandbox, solver::kHintStates);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      f.meanMs += ms;
      f.maxMs = std::max(f.maxMs, ms);
      f.maxStates = std::max(f.maxStates, hint.states);
    }
    f.hints = (hard ? hard_ : shipped_).size();
    if (f.hints) f.meanMs /= static_cast<double>(f.hints);
    return f;
  }

  // Each level's book searched to its end.
  BookFigures Books() const {
    BookFigures f;
    for (const Object* level : levels_) {
      const auto start = std::chrono::steady_clock::now();
      solver::HintBook book(*level);
      while (!book.Advance(1000)) {
      }
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      f.maxMs = std::max(f.maxMs, ms);
      f.maxStates = std::max(f.maxStates, book.states());
      ++f.books;
    }
    return f;
  }

 private:
  void Collect(const Object& level, std::vector<Object*>* out) {
    levels_.push_back(&level);
    std::vector<Object*> all;
    solver::Sandbox sandbox;
    solver::Explorer explorer(sandbox);
    solver::SearchOptions options;
    options.maxStates = solver::kHintStates;
    options.names = false;
    options.onState = [&](int, const Object& copy) { all.push_back(&world_.InstantiateTemplate(copy)); };
    explorer.Explore(level, options);
    const size_t step = std::max<size_t>(1, all.size() / kStatesPerLevel);
    for (size_t i = 0; i < all.size(); i += step) out->push_back(all[i]);
  }

  ComponentRegistry registry_;
  World world_;
  std::unique_ptr<ContentLoader> loader_;
  std::vector<const Object*> levels_;
  std::vector<Object*> shipped_, hard_;
};

}  // namespace tare::bench
