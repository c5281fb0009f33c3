// The editor's verdict after an edit (bench/EditorSample.h) on one desktop
// core, beside the same verdict with the solver at the game's fixed step.

#include <benchmark/benchmark.h>

#include "bench/EditorSample.h"

namespace tare {
namespace {

void BM_EditorVerdictAfterAnEdit(benchmark::State& state) {
  bench::EditorSample sample(DefaultContentDir());
  sample.Measure(0.0);  // warms the caches up first
  bench::EditorFigures game, reference;
  for (auto _ : state) {
    game = sample.Measure(0.0);
    reference = sample.Measure(0.01);
  }
  state.counters["edits"] = double(game.edits);
  state.counters["playable"] = double(game.playable);
  state.counters["median_ms"] = game.medianMs;
  state.counters["max_ms"] = game.maxMs;
  state.counters["ref_median_ms"] = reference.medianMs;
  state.counters["ratio"] = reference.medianMs > 0 ? game.medianMs / reference.medianMs : 0;
}
BENCHMARK(BM_EditorVerdictAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tare
