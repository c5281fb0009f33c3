#pragma once
// The rooms the game can be played in, one shown at a time, so that the world
// visibly moves on (a chapter of levels has its own room). Drawn only: rooms
// hold meshes and nothing the game touches, picks or lists, so every driver
// answer about the game is the same in every room. `Show` activates one room,
// deactivates the others and lights the scene as that room says; the scene
// shows `room` from the start.

#include <vector>

#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "game/effects/Room.h"

namespace tare {

class RoomSet : public Component {
  TARE_COMPONENT(RoomSet)
  std::vector<Ref<Room>> rooms;
  Ref<Light> light;
  Ref<Camera> camera;
  int32_t room = 0;  // shown from the start

  void Declare(Fields& f) override;
  void OnCreate() override;
  // Shows the room at `index`, counted round the list (a chapter past the
  // last room starts the list again); a negative index shows the first.
  void Show(int32_t index);
  int32_t shown() const { return _shown; }
  // The first room set of the world, or null.
  static RoomSet* Of(World& world);

 private:
  int32_t _shown = -1;
};

}  // namespace tare
