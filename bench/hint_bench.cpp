// The hint button's search from states that play reaches in every shipped
// level and in the hard levels: one hint with the solver's event-to-event
// stepping, against the same search stepped at the game's fixed 0.01 s as the
// reference; and the hint book, the whole graph that the game searches in
// slices while a level is played.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/HintSample.h"

namespace tare {
namespace {

namespace fs = std::filesystem;

// The shipped content with the hard levels inside it, in a scratch folder.
const bench::HintSample& Sample() {
  static const bench::HintSample sample = [] {
    const fs::path dir = fs::temp_directory_path() / "tare-hint-bench";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::copy(DefaultContentDir(), dir, fs::copy_options::recursive, ec);
    fs::create_directories(dir / "levels/hard", ec);
    const fs::path fixtures = fs::path(DefaultContentDir()) / "../tests/fixtures/solver";
    for (const std::string& name : bench::kHardLevels)
      fs::copy_file(fixtures / (name + ".json"), dir / "levels/hard" / (name + ".json"), ec);
    return bench::HintSample(dir.string(), "levels/hard");
  }();
  return sample;
}

void Report(benchmark::State& state, const bench::HintFigures& game, const bench::HintFigures& reference) {
  state.counters["hints"] = static_cast<double>(game.hints);
  state.counters["max_states"] = static_cast<double>(game.maxStates);
  state.counters["mean_ms"] = game.meanMs;
  state.counters["max_ms"] = game.maxMs;
  state.counters["ref_max_ms"] = reference.maxMs;
  state.counters["ratio"] = reference.maxMs > 0 ? game.maxMs / reference.maxMs : 0;
}

void BM_HintFromShippedStates(benchmark::State& state) {
  const bench::HintSample& sample = Sample();
  bench::HintFigures game, reference;
  sample.Measure(0.0);  // warms the caches up first
  for (auto _ : state) {
    game = sample.Measure(0.0);
    reference = sample.Measure(0.01);
  }
  Report(state, game, reference);
  state.SetLabel("one hint, event stepping vs the fixed 0.01 s step; target max < 20 ms (desktop)");
}
BENCHMARK(BM_HintFromShippedStates)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HintFromHardStates(benchmark::State& state) {
  const bench::HintSample& sample = Sample();
  bench::HintFigures game, reference;
  for (auto _ : state) {
    game = sample.Measure(0.0, true);
    reference = sample.Measure(0.01, true);
  }
  Report(state, game, reference);
  state.SetLabel("the hint's worst case: the hard levels, no state budget; target max < 20 ms (desktop)");
}
BENCHMARK(BM_HintFromHardStates)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HintBookOfEveryLevel(benchmark::State& state) {
  const bench::HintSample& sample = Sample();
  bench::BookFigures f;
  for (auto _ : state) f = sample.Books();
  state.counters["books"] = static_cast<double>(f.books);
  state.counters["max_states"] = static_cast<double>(f.maxStates);
  state.counters["max_ms"] = f.maxMs;
  state.SetLabel("a level's whole graph, searched to its end at once (the game spreads it over frames, a few states each)");
}
BENCHMARK(BM_HintBookOfEveryLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tare
