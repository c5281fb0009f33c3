#pragma once
// The background maker's job in the game: the level generator over the
// content the game plays. The generator is made on the maker's thread the
// first time it is needed (it reads the templates into a world of its own,
// which takes longer than a frame), and a level is handed over only when the
// solver has proven it won.

#include <string>

namespace tare {

class World;

void SetUpLevelMaker(World& world, const std::string& contentDir);

}  // namespace tare
