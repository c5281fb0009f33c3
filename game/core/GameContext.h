#pragma once
// Everything the game keeps per World: its state and its registered managers,
// which hold the rest (the level, the panels, the feedback and the sound and
// vibration switches). The game's world and every search world each have
// their own, so nothing a search plays reaches play, and searches in worlds
// of their own may run at once, one world per thread.

#include <utility>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/core/GameState.h"

namespace tare {

class GameContext : public WorldExtension {
 public:
  // The world's context, made on first use.
  static GameContext& Of(World& world) { return world.Extension<GameContext>(); }

  GameState state;

  // Where the registered instance of a manager type is kept (Singleton<T>),
  // by a key that names the type.
  ComponentRef& InstanceSlot(const void* type);

 private:
  std::vector<std::pair<const void*, ComponentRef>> instances_;
};

}  // namespace tare
