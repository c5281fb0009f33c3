/*
 * Turns the object a little each frame by speed times frame time, so the rate does not depend on
 * the frame rate.
 */
#include "game/effects/RotationSelf.h"

#include "engine/time/Time.h"

namespace tare {

namespace {

// The unit vector of the axis; false for a value outside the enumeration.
bool AxisVector(RotationSelf::Axis axis, Vec3* out) {
  switch (axis) {
    case RotationSelf::X: *out = Vec3(1.f, 0.f, 0.f); return true;
    case RotationSelf::Y: *out = Vec3(0.f, 1.f, 0.f); return true;
    case RotationSelf::Z: *out = Vec3(0.f, 0.f, 1.f); return true;
  }
  return false;
}

}  // namespace

void RotationSelf::Declare(Fields& f) {
  Component::Declare(f);
  f("axis", axis);
  f("RotateSpeed", RotateSpeed);
  f("isWorld", isWorld);
}

void RotationSelf::OnFrame() {
  Vec3 v;
  // An axis outside the enumeration leaves the object still.
  if (!AxisVector(axis, &v)) return;
  // At 90 degrees per second, a 0.02 s frame turns it 1.8 degrees.
  const float degrees = RotateSpeed * world().clock().deltaTime;
  Transform& t = object().transform();
  if (isWorld)
    t.RotateAround(t.position(), v, degrees);
  else
    t.Rotate(v * degrees, Space::Self);
}

}  // namespace tare
