// The hint benchmark in the browser (`make bench-hint-web`): the same sample
// as bench/hint_bench.cpp (the hard levels preloaded into the content's
// levels/hard), printed as one line "HINT {json}" for the page's runner to
// read. Only the browser build compiles it.
#ifdef __EMSCRIPTEN__

#include <cstdio>

#include <nlohmann/json.hpp>

#include "bench/HintSample.h"

namespace {

nlohmann::json Figures(const tare::bench::HintFigures& game, const tare::bench::HintFigures& reference) {
  return {{"hints", game.hints},
          {"maxStates", game.maxStates},
          {"meanMs", game.meanMs},
          {"maxMs", game.maxMs},
          {"refMaxMs", reference.maxMs}};
}

}  // namespace

int main() {
  const tare::bench::HintSample sample(tare::DefaultContentDir(), "levels/hard");
  sample.Measure(0.0);  // warms the code up first
  const tare::bench::BookFigures books = sample.Books();
  const nlohmann::json out = {
      {"shipped", Figures(sample.Measure(0.0), sample.Measure(0.01))},
      {"hard", Figures(sample.Measure(0.0, true), sample.Measure(0.01, true))},
      {"books", {{"books", books.books}, {"maxStates", books.maxStates}, {"maxMs", books.maxMs}}}};
  std::printf("HINT %s\n", out.dump().c_str());
  return 0;
}

#endif  // __EMSCRIPTEN__
