// The hint benchmark in the browser (`make bench-hint-web`): the same sample
// as bench/hint_bench.cpp, printed as one line "HINT {json}" for the page's
// runner to read. Only the browser build compiles it.
#ifdef __EMSCRIPTEN__

#include <cstdio>

#include <nlohmann/json.hpp>

#include "bench/HintSample.h"

int main() {
  const tare::bench::HintSample sample;
  sample.Measure(0.0);  // warms the code up first
  const tare::bench::HintFigures game = sample.Measure(0.0);
  const tare::bench::HintFigures reference = sample.Measure(0.01);
  const nlohmann::json out = {{"hints", game.hints},        {"maxStates", game.maxStates},
                              {"meanMs", game.meanMs},      {"maxMs", game.maxMs},
                              {"refMaxMs", reference.maxMs}};
  std::printf("HINT %s\n", out.dump().c_str());
  return 0;
}

#endif  // __EMSCRIPTEN__
