#pragma once
// Spins its object at `RotateSpeed` degrees per second while enabled, about
// its own X, Y or Z axis, or (isWorld) about the world axis through its own
// position. The electric fan's blades use it, switched on only while the fan
// runs.

#include "engine/scene/Scene.h"

namespace tare {

class RotationSelf : public Component {
  TARE_COMPONENT(RotationSelf)
  enum Axis : int32_t { X = 0, Y = 1, Z = 2 };

  Axis axis = X;
  float RotateSpeed = 1.f;  // degrees per second
  bool isWorld = false;

  void Declare(Fields& f) override;
  void OnFrame() override;
};

}  // namespace tare
