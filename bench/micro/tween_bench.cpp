// 1,000 running tweens: the cost of one tween update (frame phase 6) with
// 500 float tweens and 500 transform position tweens spread over 100 objects.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"

namespace tare {
namespace {

constexpr int kObjects = 100;
constexpr int kTweens = 1000;

void BM_TweenUpdate1000(benchmark::State& state) {
  World world;
  std::vector<Object*> objects;
  for (int i = 0; i < kObjects; ++i) objects.push_back(&world.CreateObject("T"));
  std::vector<float> values(kTweens / 2, 0.f);
  Tweens& tweens = world.tweens();
  for (int i = 0; i < kTweens / 2; ++i) {
    Object& o = *objects[i % kObjects];
    float* v = &values[i];
    // Endless yo-yo loops keep every tween running for the whole benchmark.
    tweens
        .Float(
            o, [v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.5f + 0.001f * i)
        .SetLoops(-1, LoopType::Yoyo);
    tweens.Move(o.transform(), Vec3(1.f, 2.f, 3.f), 0.7f + 0.001f * i).SetLoops(-1, LoopType::Yoyo);
  }
  tweens.Update(0.01f, 0.01f);  // tweens made before a direct pass start at the next one
  for (auto _ : state) {
    tweens.Update(0.01f, 0.01f);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["tweens"] = static_cast<double>(tweens.size());
  state.counters["ns/tween"] =
      benchmark::Counter(static_cast<double>(kTweens),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdate1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tare
