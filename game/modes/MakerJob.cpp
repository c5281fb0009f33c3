#include "game/modes/MakerJob.h"

#include "game/modes/LevelMaker.h"

namespace tare {

void SetUpLevelMaker(World&, const std::string&) {}

}  // namespace tare
