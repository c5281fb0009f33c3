#pragma once
// One room the table stands in: its floor, walls, table and the light that
// comes in (the room object's children are its meshes). `RoomSet` shows one
// room at a time and gives the scene's light and sky this room's colours.

#include "engine/scene/Scene.h"

namespace tare {

class Room : public Component {
  TARE_COMPONENT(Room)
  Color lightColor{1.f, 0.97f, 0.9f, 1.f};
  float lightIntensity = 1.1f;
  float shadowStrength = 0.55f;
  Color sky{0.62f, 0.78f, 0.88f, 1.f};  // the camera's background

  void Declare(Fields& f) override;
};

}  // namespace tare
