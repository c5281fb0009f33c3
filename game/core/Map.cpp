/*
 * Binds a level's fields to their content names and hands its target weight to the main panel.
 */
#include "game/core/Map.h"

#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

void Map::Declare(Fields& f) {
  Component::Declare(f);
  f("passLevelCondition", passLevelCondition);
  f("propsPos", propsPos);
  f("propsRotate", propsRotate);
  f("solution", solution);
  f("introduction", introduction);
  f("breather", breather);
  f("idea", idea);
}

// GameManager::Init gets here through MapManager before it calls UIManager::Init, so the panel has
// the target by then.
void Map::Init() {
  UIManager::Instance(world())->mainPanel->TargetScore(passLevelCondition);
}

}  // namespace tare
