// tare: the game. `--headless --driver` runs it under the automation driver;
// `--check [DIR]` checks content.

#include <cstdio>
#include <string>

#include "engine/platform/Platform.h"
#include "game/Game.h"

int main(int argc, char** argv) {
  tare::LaunchOptions options;
  std::string error;
  if (!tare::ParseLaunchOptions(argc, argv, &options, &error)) {
    if (!error.empty()) std::fprintf(stderr, "tare: %s\n", error.c_str());
    std::fputs(tare::UsageText().c_str(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  const tare::GameHooks hooks = tare::MakeGameHooks();
  if (options.check) return tare::RunContentCheck(options.checkDir, hooks);
  if (!options.headless) {
    std::fprintf(stderr,
                 "tare: this build has no desktop window yet; it runs headless only.\n"
                 "      Try: build/tare --headless --driver   (then type: state, step 100, quit)\n");
    return 3;
  }
  tare::App app(options, hooks);
  if (!app.Boot()) return 1;
  if (options.driver) return tare::RunDriver(app);
  // Headless without the driver: run ten seconds of game time and stop.
  for (int i = 0; i < 1000; ++i) app.Frame(0.01);
  return 0;
}
