/*
 * Finds the replayed level's template by its place in the map list.
 */
#include "game/modes/ChapterPlay.h"

#include "game/core/MapManager.h"
#include "game/modes/ChapterPanel.h"

namespace tare {

Map* ChapterPlay::Template(World& world) {
  MapManager* maps = MapManager::Instance(world).get();
  // A missing manager or an index outside the list gives no template.
  if (!maps || mapIndex_ < 0 || mapIndex_ >= int32_t(maps->maps.size())) return nullptr;
  return maps->maps[size_t(mapIndex_)].get();
}

Object* ChapterPlay::Home(World& world) {
  ChapterPanel* panel = ChapterPanel::Of(world);
  // With no chapter panel in the world there is no home to return to.
  return panel ? &panel->object() : nullptr;
}

nlohmann::json ChapterPlay::State() const {
  return {{"kind", kind()}, {"map", mapIndex_}};
}

}  // namespace tare
