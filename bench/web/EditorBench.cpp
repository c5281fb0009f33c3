// The editor's verdict after an edit in the browser (`make bench-web`): the
// sample of bench/EditorSample.h, printed as one line "EDITOR {json}" for
// the page's runner to read. Only the browser build compiles it.
#ifdef __EMSCRIPTEN__

#include <cstdio>

#include <nlohmann/json.hpp>

#include "bench/EditorSample.h"

int main() {
  tare::bench::EditorSample sample(tare::DefaultContentDir());
  sample.Measure(0.0);  // warms the code up first
  const tare::bench::EditorFigures game = sample.Measure(0.0), reference = sample.Measure(0.01);
  const nlohmann::json out = {
      {"edits", game.edits}, {"playable", game.playable},         {"medianMs", game.medianMs},
      {"maxMs", game.maxMs}, {"refMedianMs", reference.medianMs}, {"refMaxMs", reference.maxMs}};
  std::printf("EDITOR %s\n", out.dump().c_str());
  return 0;
}

#endif  // __EMSCRIPTEN__
