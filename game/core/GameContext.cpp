/*
 * Finds or creates a world's manager slots by key, and reaches its game state.
 */
#include "game/core/GameContext.h"

namespace tare {

ComponentRef& GameContext::InstanceSlot(const void* type) {
  for (auto& [key, ref] : instances_)
    if (key == type) return ref;
  // An unknown key gets an empty slot; growing the vector can move the others, so don't keep a
  // returned reference across calls.
  return instances_.emplace_back(type, ComponentRef()).second;
}

GameState& GameState::Of(World& world) {
  return GameContext::Of(world).state;
}

}  // namespace tare
