// tare: the game. Without arguments it opens the desktop window;
// `--headless --driver` runs it under the automation driver; `--check [DIR]`
// checks content; `--solve [DIR]` reports what the solver proves of each level;
// `--generate` makes levels; `--mechanics` writes the mechanic list as docs/mechanics.md holds it.

#include <csignal>
#include <cstdio>
#include <string>

#include "apps/Desktop.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "tools/checker/Checker.h"
#include "tools/generator/Generate.h"
#include "tools/solver/MechanicsDoc.h"
#include "tools/solver/Solve.h"

int main(int argc, char** argv) {
  // A write past a file size limit (ulimit -f) fails with an error the game
  // reports, like a full disk, instead of ending the process half-way through
  // a screenshot or a save.
  std::signal(SIGXFSZ, SIG_IGN);
  if (tare::WantsSolve(argc, argv)) return tare::RunSolve(argc, argv);
  if (tare::WantsGenerate(argc, argv)) return tare::RunGenerate(argc, argv);
  if (tare::WantsMechanics(argc, argv)) return tare::RunMechanics(argc, argv);
  tare::LaunchOptions options;
  std::string error;
  if (!tare::ParseLaunchOptions(argc, argv, &options, &error)) {
    if (!error.empty()) std::fprintf(stderr, "tare: %s\n", error.c_str());
    std::fputs(tare::UsageText().c_str(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  tare::GameHooks hooks = tare::MakeGameHooks();
  hooks.check = [](tare::World& w, tare::ContentLoader& l, std::vector<std::string>& p) {
    tare::CheckGameContent(w, l, p);
  };
  if (options.check)
    return tare::RunContentCheck(options.checkDir.empty() ? tare::DefaultContentDir() : options.checkDir,
                                 hooks);
  if (!options.headless) return tare::RunDesktop(options, hooks);
  tare::App app(options, hooks);
  if (!app.Boot()) return 1;
  if (options.driver) return tare::RunDriver(app);
  // Headless without the driver: run ten seconds of game time and stop.
  for (int i = 0; i < 1000; ++i) app.Frame(0.01);
  return 0;
}
