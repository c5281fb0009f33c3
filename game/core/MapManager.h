#pragma once
// The ordered level templates, the stored progress and the current level.

#include "game/core/Map.h"
#include "game/core/Singleton.h"

namespace tare {

class MapManager : public Singleton<MapManager> {
  TARE_COMPONENT(MapManager)
  std::vector<Ref<Map>> maps;
  Ref<Map> currentMap;
  int32_t noJoinInCirc = 3;
  std::vector<Ref<Map>> mapTest;
  Ref<Map> m;

  void Declare(Fields& f) override;
  void Init(bool isNext);
  // Index of the template `currentMap` was copied from in the play list (-1
  // before set-up, or for a level of no list that a mode plays).
  int32_t currentIndex() const { return _currentIndex; }

 private:
  void CreateMap(bool isNext);
  int32_t GetMap(bool isNext);
  void SetUp(const Map& source, int32_t index);
  int32_t _currentIndex = -1;
  bool _mapDamageTold = false;
};

}  // namespace tare
