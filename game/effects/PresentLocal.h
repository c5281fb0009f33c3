#pragma once
// Small helpers of the presentation components (the eased drawn pose, the
// partners' glow, the outcome's camera, the fades): they read the game and
// write only drawn-only presentations.

#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/effects/LevelProps.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"

namespace tare::present {

// The object's presentation, added on first use.
inline Presentation& Of(Object& o) {
  if (Presentation* p = o.Get<Presentation>()) return *p;
  return o.Add<Presentation>();
}

// The prop in the player's hand, or null.
inline Prop* Held(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  PlayerOperation* player = gm ? gm->player.get() : nullptr;
  return player ? player->prop.get() : nullptr;
}

inline ElectronicScale* Scale(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  return gm ? gm->electronicScale.get() : nullptr;
}

inline Map* CurrentLevel(World& world) {
  MapManager* maps = MapManager::Instance(world).get();
  return maps ? maps->currentMap.get() : nullptr;
}

// Every prop of the current level, active or not, in scene order.
template <class Fn>
void ForEachLevelProp(World& world, Fn&& fn) {
  Map* level = CurrentLevel(world);
  if (!level) return;
  const auto props = LevelProps::Of(world).Under(level->object());
  for (const Ref<Prop>& ref : *props)
    if (Prop* prop = ref.get()) fn(*prop);
}

// A drawn-only image made under `parent` (a badge's world canvas, a panel):
// its rect transform as given, taking no touch.
inline Image& NewImage(Object& parent, const char* name, const char* sprite, Color color) {
  Object& o = parent.world().CreateObject(name, &parent);
  o.Add<RectTransform>();
  auto& image = o.Add<Image>();
  image.sprite = sprite;
  image.color = color;
  image.raycastTarget = false;
  return image;
}

// Moves `value` towards `target` by at most `step`.
inline float Approach(float value, float target, float step) {
  if (value < target) return std::min(target, value + step);
  return std::max(target, value - step);
}

inline float Smooth(float x) {
  x = std::clamp(x, 0.f, 1.f);
  return x * x * (3.f - 2.f * x);
}

}  // namespace tare::present
