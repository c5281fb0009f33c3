#include "game/core/MapManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/OverManager.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/PlayModes.h"
#include "game/play/ElectronicScale.h"
#include "game/play/Prop.h"

namespace tare {

namespace {

// Weights the checker rejects still play, clamped (each prop says so).
void ClampPropWeights(Object& o) {
  for (const auto& c : o.components())
    if (auto* p = dynamic_cast<Prop*>(c.get())) p->ClampWeights();
  for (Object* child : o.children()) ClampPropWeights(*child);
}

}  // namespace

void MapManager::Declare(Fields& f) {
  Singleton::Declare(f);
  f("maps", maps);
  f("currentMap", currentMap);
  f("noJoinInCirc", noJoinInCirc);
  f("mapTest", mapTest);
  f("m", m);
}

void MapManager::Init(bool isNext) {
  CreateMap(isNext);
  if (currentMap) currentMap->Init();
  GameManager::Instance(world())->electronicScale->object().SetActive(true);
  OverManager::Instance(world())->electronicScale_Broken->SetActive(false);
}

// Replaces the level object: the old copy is hidden at once (its destroy is
// deferred to the end of the frame) and a fresh copy of the chosen template
// is made at the scene root, so nothing of an earlier attempt survives.
void MapManager::CreateMap(bool isNext) {
  if (currentMap) {
    Object& old = currentMap->object();
    old.SetActive(false);
    world().Destroy(old);
  }
  currentMap = nullptr;
  _currentIndex = -1;
  if (maps.empty()) {
    LogError("MapManager: the level list is empty; no level is set up");
    return;
  }
  // A mode of the game's own plays a level of its choosing; "Map" is then
  // neither read nor written.
  if (PlayMode* mode = PlayModes::Of(world()).mode())
    if (Map* source = mode->Template(world())) {
      SetUp(*source, mode->listIndex());
      return;
    }
  const int32_t before = world().settings().GetInt(DataManager::playerPrefabs_Map);
  const int32_t index = GetMap(isNext);
  const Map* source = maps[static_cast<size_t>(index)].get();
  if (!source) {
    LogError("MapManager: level template " + std::to_string(index) + " is missing; no level is set up");
    return;
  }
  SetUp(*source, index);
  if (ChapterBook* book = ChapterBook::Instance(world()).get()) book->ListSetUp(index, isNext && index <= before);
}

void MapManager::SetUp(const Map& source, int32_t index) {
  Object& copy = world().Instantiate(source.object());
  ClampPropWeights(copy);
  currentMap = copy.Get<Map>();
  _currentIndex = index;
}

// The stored index, advanced for the next level; past the end of the list
// (or before its start, when the stored value is damaged) play goes on from
// noJoinInCirc. The result is stored even when it did not change.
// Needs a non-empty list.
int32_t MapManager::GetMap(bool isNext) {
  Settings& settings = world().settings();
  const int64_t count = static_cast<int64_t>(maps.size());
  const int32_t stored = settings.GetInt(DataManager::playerPrefabs_Map);
  if ((stored < 0 || stored >= count) && !_mapDamageTold) {
    LogWarning("the stored \"" + std::string(DataManager::playerPrefabs_Map) + "\" " +
               std::to_string(stored) + " is damaged (expected 0 to " + std::to_string(count - 1) + ")");
    _mapDamageTold = true;
  }
  int64_t index = int64_t{stored} + (isNext ? 1 : 0);
  if (index >= count || index < 0) {
    index = noJoinInCirc;
    if (index >= count || index < 0) {
      LogError("MapManager: noJoinInCirc " + std::to_string(noJoinInCirc) + " lies outside the " +
               std::to_string(count) + " level templates; clamped into the list");
      index = std::clamp<int64_t>(index, 0, count - 1);
    }
  }
  const int32_t result = static_cast<int32_t>(index);
  settings.SetInt(DataManager::playerPrefabs_Map, result);
  return result;
}

}  // namespace tare
