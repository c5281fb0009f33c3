#include "game/core/GameManager.h"

#include <string>

#include "engine/platform/Services.h"
#include "engine/time/Time.h"
#include "game/core/DeviceInfo.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/effects/BigScenery.h"
#include "game/feedback/Cues.h"
#include "game/modes/PlayModes.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

// The one parameter of every progression event: the player-facing level
// number as decimal text, in a map made afresh for each event.
SdkParams LevelParams(World& world, const char* key) {
  return SdkParams{{key, std::to_string(UIManager::Instance(world)->GetLevel())}};
}

}  // namespace

void GameManager::Declare(Fields& f) {
  Singleton::Declare(f);
  f("mCamera", mCamera);
  f("player", player);
  f("electronicScale", electronicScale);
  f("bigScenery", bigScenery);
}

// A duplicate manager is destroyed by the registration but still runs the
// rest of this step once: SDK set-up, frame rate and field of view.
void GameManager::OnCreate() {
  Singleton::OnCreate();
  world().services().sdk().Setup();
  world().clock().targetFrameRate = 100;
  ScreenAdaptive();
}

// Runs after the audio manager's first-frame step (it was created earlier),
// so the cues that the first set-up plays and stops already have sources.
void GameManager::OnFirstFrame() {
  UIManager& ui = *UIManager::Instance(world());
  ui.Pop(true);
  ui.Push(ui.loadingPanel->object());
  GameState::Of(world()).GamePrepare();
  Init(false);
}

void GameManager::Init(bool isNext) {
  MissionStarted();
  player->Init();
  electronicScale->Init();
  MapManager::Instance(world())->Init(isNext);
  UIManager::Instance(world())->Init();
  cue::StopAll(world());
}

// A mode's levels are the game's own: the SDK hears of the main list only.
void GameManager::MissionStarted() {
  if (PlayModes::Of(world()).silent()) return;
  world().services().sdk().MissionStarted(1, LevelParams(world(), "Current Level"));
}

void GameManager::MissionComplete() {
  if (PlayModes::Of(world()).silent()) return;
  world().services().sdk().MissionComplete(LevelParams(world(), "Current Level Complete"));
}

void GameManager::MissionFailed() {
  if (PlayModes::Of(world()).silent()) return;
  world().services().sdk().MissionFailed(LevelParams(world(), "Current Level Failed"));
}

void GameManager::ScreenAdaptive() {
  if (!mCamera) return;  // a duplicate manager may come without a camera
  float fov = 22.f;
  switch (DeviceInfo::CurrentDevice(world())) {
    case DeviceType::AndroidNarrow: fov = 25.f; break;
    case DeviceType::iPhoneX: fov = 26.5f; break;
    case DeviceType::SuperNarrow: fov = 27.f; break;
    case DeviceType::iPad:
    case DeviceType::Normal: break;
  }
  mCamera->fieldOfView = fov;
}

}  // namespace tare
