// The browser's background level maker: this module runs in a Web Worker
// (maker-worker.js), apart from the page's game, so that a search of up to a
// second never stops the page's frames. It holds one generator over the
// content packed with it (the level files as written, which the generator
// reads as text) and answers one order at a time. Only the browser build
// compiles it (apps/web/web.mk).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/generator/Generator.h"

namespace {
std::unique_ptr<tare::generator::Generator> g_generator;
std::string g_answer;
}  // namespace

extern "C" {

// Makes the level of `seed` (a decimal number, 64 bits) at `tenths` of
// difficulty; answers {"ok", "text", "error"} as JSON text, kept until the
// next call. Only a level the solver proved won is answered ok.
EMSCRIPTEN_KEEPALIVE const char* tare_make(const char* seed, int tenths) {
  if (!g_generator) g_generator = std::make_unique<tare::generator::Generator>("/content");
  nlohmann::json answer = {{"ok", false}, {"text", ""}, {"error", ""}};
  if (!g_generator->error().empty()) {
    answer["error"] = g_generator->error();
  } else {
    tare::generator::GeneratorRequest request;
    request.seed = std::strtoull(seed, nullptr, 10);
    request.difficultyTenths = tenths;
    const tare::generator::GeneratedLevel level = g_generator->Generate(request);
    const bool ok = level.ok && level.analysis.solvable && level.analysis.complete;
    answer = {{"ok", ok}, {"text", ok ? level.text : ""}, {"error", ok ? "" : level.error}};
  }
  g_answer = answer.dump();
  return g_answer.c_str();
}

}  // extern "C"

int main() { return 0; }

#endif  // __EMSCRIPTEN__
