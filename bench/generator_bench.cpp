// One accepted generated level on one core, beside the solver's time on the
// shipped template it was made from (bench/GeneratorSample.h); the goal is
// under 200 ms at median.

#include <benchmark/benchmark.h>

#include "bench/GeneratorSample.h"

namespace tare {
namespace {

void BM_GenerateAcceptedLevel(benchmark::State& state) {
  bench::GeneratorFigures f;
  for (auto _ : state) f = bench::MeasureGenerator(DefaultContentDir(), 1, 100);
  state.counters["levels"] = static_cast<double>(f.levels);
  state.counters["met"] = static_cast<double>(f.met);
  state.counters["setup_ms"] = f.setupMs;
  state.counters["median_ms"] = f.medianMs;
  state.counters["max_ms"] = f.maxMs;
  state.counters["ref_median_ms"] = f.refMedianMs;
  state.counters["ratio"] = f.refMedianMs > 0 ? f.medianMs / f.refMedianMs : 0;
}
BENCHMARK(BM_GenerateAcceptedLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tare
