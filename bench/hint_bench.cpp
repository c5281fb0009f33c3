// The hint button's search from states that play reaches in every shipped
// level: one hint with the solver's event-to-event stepping, against the same
// search stepped at the game's fixed 0.01 s as the reference.

#include <benchmark/benchmark.h>

#include "bench/HintSample.h"

namespace tare {
namespace {

void BM_HintFromShippedStates(benchmark::State& state) {
  static const bench::HintSample sample;
  bench::HintFigures game, reference;
  sample.Measure(0.0);  // warms the caches up first
  for (auto _ : state) {
    game = sample.Measure(0.0);
    reference = sample.Measure(0.01);
  }
  state.counters["hints"] = static_cast<double>(game.hints);
  state.counters["max_states"] = static_cast<double>(game.maxStates);
  state.counters["mean_ms"] = game.meanMs;
  state.counters["max_ms"] = game.maxMs;
  state.counters["ref_max_ms"] = reference.maxMs;
  state.counters["ratio"] = reference.maxMs > 0 ? game.maxMs / reference.maxMs : 0;
  state.SetLabel("one hint, event stepping vs the fixed 0.01 s step; target max < 20 ms (desktop)");
}
BENCHMARK(BM_HintFromShippedStates)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tare
