#pragma once
// Starts the game (publishing SDK set-up, frame rate, field of view by the
// aspect class), opens the loading panel and sets levels up.

#include "engine/render/Render.h"
#include "game/core/Singleton.h"

namespace tare {

class PlayerOperation;
class ElectronicScale;
class BigScenery;

class GameManager : public Singleton<GameManager> {
  TARE_COMPONENT(GameManager)
  Ref<Camera> mCamera;
  Ref<PlayerOperation> player;
  Ref<ElectronicScale> electronicScale;
  Ref<BigScenery> bigScenery;

  void Declare(Fields& f) override;
  void OnCreate() override;
  void OnFirstFrame() override;

  // Sets a level up: isNext false replays the current level, true advances.
  void Init(bool isNext);
  void MissionStarted();
  void MissionComplete();
  void MissionFailed();
  // The screen took a new size (a resized window, a rotated phone): the field
  // of view follows its aspect class, as at start-up.
  void ScreenResized() { ScreenAdaptive(); }

 private:
  void ScreenAdaptive();
};

}  // namespace tare
