// Every game component class the content may name, by its class name.

#include "game/Game.h"
#include "game/core/GameManager.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/effects/BigScenery.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrateManager.h"
#include "game/play/CanvasWeight.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "game/ui/BasePanel.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

void RegisterGameComponents(ComponentRegistry& r) {
  // Managers.
  r.Add<GameManager>();
  r.Add<MapManager>();
  r.Add<Map>();
  r.Add<OverManager>();
  r.Add<UIManager>();
  r.Add<AudioManager>();
  r.Add<VibrateManager>();
  // Panels.
  r.Add<BasePanel>();
  r.Add<BigSceneryPanel>();
  r.Add<LoadingPanel>();
  r.Add<StartPanel>();
  r.Add<SettingPanel>();
  r.Add<MainPanel>();
  r.Add<OverPanel>();
  // Scenery.
  r.Add<BigScenery>();
  // Props, scale and input.
  r.Add<Prop>();
  r.Add<PlayerOperation>();
  r.Add<ElectronicScale>();
  r.Add<CanvasWeight>();
}

}  // namespace tare
