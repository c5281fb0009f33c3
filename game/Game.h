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

// Adds the game's material kinds (liquid, stream, puddle, ice, sponge, wood,
// metal, grain, boards) to a renderer.
void AddGameMaterials(Renderer& renderer);

}  // namespace tare
