#pragma once
// What the accessibility components share: the drag input, the held prop,
// the scale, where an object stands on screen.

#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace tare::access {

inline PlayerOperation* Player(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  return gm ? gm->player.get() : nullptr;
}

inline Prop* Held(World& world) {
  PlayerOperation* player = Player(world);
  return player ? player->prop.get() : nullptr;
}

inline ElectronicScale* Scale(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  return gm ? gm->electronicScale.get() : nullptr;
}

// The level is in play and takes picks: the main panel is up and the state is Start.
inline bool InPlay(World& world) {
  if (!GameState::Of(world).IsStateStart()) return false;
  UIManager* ui = UIManager::Instance(world).get();
  BasePanel* top = ui ? ui->Top() : nullptr;
  return top && ui->mainPanel && top == static_cast<BasePanel*>(ui->mainPanel.get());
}

// The object's box on screen in pixels: a screen UI element's rect, else the
// projection of its collider's box (its position alone when it has none).
// False when it is not in front of the camera.
bool ScreenBox(World& world, Object& o, Rect* out);

// Pixels per reference unit of the screen UI.
inline float UiScale(World& world) {
  const Screen& s = world.screen();
  return std::min(float(s.width) / 1080.f, float(s.height) / 1920.f);
}

}  // namespace tare::access
