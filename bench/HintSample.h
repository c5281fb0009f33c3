#pragma once
// What the hint benchmarks measure, on the desktop and in the browser: hints
// asked from states that play reaches in every shipped level (every few states
// of each level's full search), each timed alone.

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/core/MapManager.h"
#include "game/solver/Explorer.h"
#include "game/solver/Hint.h"
#include "game/solver/Sandbox.h"

namespace tare::bench {

struct HintFigures {
  size_t hints = 0;
  size_t maxStates = 0;  // the most states one hint took
  double meanMs = 0.0;
  double maxMs = 0.0;
};

class HintSample {
 public:
  static constexpr size_t kStatesPerLevel = 12;

  HintSample() {
    RegisterEngineComponents(registry_);
    RegisterGameComponents(registry_);
    loader_ = std::make_unique<ContentLoader>(world_, registry_, DefaultContentDir());
    if (!loader_->LoadScene("scene.json")) return;
    world_.Frame(0.01);
    for (const Ref<Map>& m : MapManager::Instance(world_)->maps)
      if (m) Collect(m->object());
  }

  // Every sampled state's hint, stepped from event to event (0) or at a fixed step.
  HintFigures Measure(double fixedStep) const {
    HintFigures f;
    for (const Object* s : states_) {
      solver::Sandbox sandbox(fixedStep);
      const auto start = std::chrono::steady_clock::now();
      const solver::Hint hint = solver::FindHint(*s, sandbox, solver::kHintStates);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      f.meanMs += ms;
      f.maxMs = std::max(f.maxMs, ms);
      f.maxStates = std::max(f.maxStates, hint.states);
    }
    f.hints = states_.size();
    if (f.hints) f.meanMs /= static_cast<double>(f.hints);
    return f;
  }

 private:
  void Collect(const Object& level) {
    std::vector<Object*> all;
    solver::Sandbox sandbox;
    solver::Explorer explorer(sandbox);
    solver::SearchOptions options;
    options.names = false;
    options.onState = [&](int, const Object& copy) { all.push_back(&world_.InstantiateTemplate(copy)); };
    explorer.Explore(level, options);
    const size_t step = std::max<size_t>(1, all.size() / kStatesPerLevel);
    for (size_t i = 0; i < all.size(); i += step) states_.push_back(all[i]);
  }

  ComponentRegistry registry_;
  World world_;
  std::unique_ptr<ContentLoader> loader_;
  std::vector<Object*> states_;
};

}  // namespace tare::bench
