/*
 * Chooses how the world's level maker gets its levels: a remote worker where it neither has
 * threads nor runs inline, otherwise a job that runs the generator for each order and turns the
 * result into a MadeLevel.
 */
#include "game/modes/MakerJob.h"

#include <memory>

#include "engine/platform/Services.h"
#include "game/generator/Generator.h"
#include "game/modes/LevelMaker.h"

namespace tare {

void SetUpLevelMaker(World& world, const std::string& contentDir) {
  LevelMaker& maker = LevelMaker::Of(world);
  if (!LevelMaker::threaded() && !maker.isInline()) {
    maker.SetRemote(world.services().worker());  // a search here would stop the frame
    return;
  }
  // Copies of the job share this holder, so they use one generator; a unique_ptr captured directly
  // would make the lambda uncopyable.
  auto generator = std::make_shared<std::unique_ptr<generator::Generator>>();
  maker.SetJob([generator, contentDir](const LevelOrder& order) {
    MadeLevel made;
    if (!*generator) *generator = std::make_unique<generator::Generator>(contentDir);
    // A generator that failed to load is kept, so each later order gets the same error without
    // another load.
    if (!(*generator)->error().empty()) {
      made.error = (*generator)->error();
      return made;
    }
    generator::GeneratorRequest request;
    request.seed = order.seed;
    request.difficultyTenths = order.difficultyTenths;
    const generator::GeneratedLevel level = (*generator)->Generate(request);
    // Only what the solver proved won is handed out.
    made.ok = level.ok && level.analysis.solvable && level.analysis.complete;
    made.error = made.ok ? "" : level.error.empty() ? "the solver did not prove it" : level.error;
    made.text = made.ok ? level.text : "";
    // Filled in for an unproven level too, so check `ok` before using it.
    made.fewestMoves = int32_t(level.analysis.shortest.size());
    return made;
  });
}

}  // namespace tare
