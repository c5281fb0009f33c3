#pragma once
// The content checker: the game's rules for content that loads but breaks
// what the game needs (`tare --check`).

#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace tare {

// Appends "file:/json/path: problem; expectation" lines for content that loads
// but breaks what the game needs. Runs the game's start-up frame in `world`
// when the managers' references are all set.
void CheckGameContent(World& world, ContentLoader& loader, std::vector<std::string>& problems);

}  // namespace tare
