#pragma once
// The game's entry into the platform: its component classes, its scene and
// what the automation driver reports about it.

#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace tare {

GameHooks MakeGameHooks();

// Adds every game component class to the registry (content loader names).
void RegisterGameComponents(ComponentRegistry& registry);

// The content checker's game rules: appends "file:/json/path: problem" lines
// for content that loads but breaks what the game needs. Runs the game's
// start-up frame in `world` when the managers' references are all set.
void CheckGameContent(World& world, ContentLoader& loader, std::vector<std::string>& problems);

}  // namespace tare
