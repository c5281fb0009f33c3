// The preview of a held prop's moves: each partner's outcome is played on a
// copy of the level in a search world, one partner a frame while the prop is
// held. Measured for every prop and partner at the start of every shipped
// level: one outcome must fit well inside a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/core/MapManager.h"
#include "game/effects/MovePreview.h"
#include "game/solver/Sandbox.h"

namespace tare {
namespace {

struct PreviewFigures {
  size_t outcomes = 0, played = 0;
  double meanMs = 0.0, maxMs = 0.0;
  double maxHeldMs = 0.0;  // every partner of one held prop
};

PreviewFigures MeasurePreviews() {
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  World world;
  ContentLoader loader(world, registry, DefaultContentDir());
  PreviewFigures f;
  if (!loader.LoadScene("scene.json")) return f;
  world.Frame(0.01);
  std::vector<Object*> templates;
  for (const Ref<Map>& m : MapManager::Instance(world)->maps)
    if (m) templates.push_back(&m->object());
  solver::Sandbox sandbox;
  for (Object* t : templates) {
    Object& level = world.Instantiate(*t);
    world.Frame(0.01);
    std::vector<Prop*> props;
    world.ForEachObject([&](Object& o) {
      for (Object* p = &o; p; p = p->parent())
        if (p == &level) {
          if (Prop* prop = o.Get<Prop>()) props.push_back(prop);
          break;
        }
    });
    for (Prop* held : props) {
      double heldMs = 0.0;
      for (Object* partner : held->PartnersPresent()) {
        const auto start = std::chrono::steady_clock::now();
        const MovePreview::Effect effect = MovePreview::Of(sandbox, level, *held, *partner);
        f.played += effect.played;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        f.meanMs += ms;
        f.maxMs = std::max(f.maxMs, ms);
        heldMs += ms;
        ++f.outcomes;
      }
      f.maxHeldMs = std::max(f.maxHeldMs, heldMs);
    }
    world.Destroy(level);
    world.Frame(0.01);
  }
  if (f.outcomes) f.meanMs /= double(f.outcomes);
  return f;
}

void BM_PreviewOfEveryHeldProp(benchmark::State& state) {
  PreviewFigures f;
  for (auto _ : state) f = MeasurePreviews();
  state.counters["outcomes"] = double(f.outcomes);
  state.counters["played"] = double(f.played);
  state.counters["mean_ms"] = f.meanMs;
  state.counters["max_ms"] = f.maxMs;
  state.counters["max_held_ms"] = f.maxHeldMs;
  state.SetLabel("one partner's outcome a frame; target max < 2 ms (desktop)");
}
BENCHMARK(BM_PreviewOfEveryHeldProp)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tare
