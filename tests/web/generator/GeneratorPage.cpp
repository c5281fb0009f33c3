// The generator in the browser: `generator.html?from=S&count=N` prints each
// seed's level as one line "LEVEL {seed, text}" (seed s asks for difficulty
// 4 + s mod 7, as `make generate-check` does), for tests/web/generator.mjs to
// hold to the desktop's bytes; with `&bench=1` it then prints "GENERATE
// {figures}" (bench/GeneratorSample.h) for `make bench-web`. Only the browser
// build compiles it (tests/web/generator/generator.mk).
#ifdef __EMSCRIPTEN__

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/GeneratorSample.h"

int main(int argc, char** argv) {
  const uint64_t from = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  const uint64_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const bool bench = argc > 3 && std::string(argv[3]) == "1";
  tare::generator::Generator gen(tare::DefaultContentDir());
  for (uint64_t seed = from; seed < from + count; ++seed) {
    const tare::generator::GeneratedLevel level = gen.Generate(tare::bench::Asked(seed));
    std::printf("LEVEL %s\n",
                nlohmann::json{{"seed", seed}, {"ok", level.ok}, {"text", level.text}}.dump().c_str());
  }
  if (bench) {
    const tare::bench::GeneratorFigures f = tare::bench::MeasureGenerator(tare::DefaultContentDir(), 1, 100);
    const nlohmann::json out = {{"levels", f.levels},     {"met", f.met},     {"setupMs", f.setupMs},
                                {"medianMs", f.medianMs}, {"maxMs", f.maxMs}, {"refMedianMs", f.refMedianMs}};
    std::printf("GENERATE %s\n", out.dump().c_str());
  }
  std::printf("DONE\n");
  return 0;
}

#endif  // __EMSCRIPTEN__
