#include "game/effects/Liquid.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"
#include "game/core/DataManager.h"

namespace tare {

namespace {

constexpr float kTwoPi = 6.2831855f;
// Share of the turn per frame (degrees) that adds to the wobble, next to the
// linear velocity.
constexpr float kTurnShare = 0.2f;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Bounds first by the ceiling, then the floor: never undefined, even for a
// negative authored bound.
float ClampTo(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

void Liquid::Declare(Fields& f) {
  Component::Declare(f);
  f("rend", rend);
  f("Maxwobble", Maxwobble);
  f("wobbleSpeed", wobbleSpeed);
  f("Recovery", Recovery);
  f("level", level);
}

// A prop that draws its level from its weight has set it by now (its step
// runs first); only a liquid left without one takes the authored level.
void Liquid::OnFirstFrame() {
  rend = object().Get<MeshRenderer>();
  MeshRenderer* r = rend.get();
  if (!r || level <= 0.f || r->GetMaterial().floats.count(material::kLiquidHigh)) return;
  r->GetMaterial().SetFloat(material::kLiquidHigh, level);
}

void Liquid::OnFrame() {
  MeshRenderer* r = rend.get();
  if (!r) return;
  Material& m = r->GetMaterial();
  // An empty container shows a still (absent) surface and remembers nothing
  // of how it moved meanwhile: the clamp below bounds the first frame after.
  if (m.GetFloat(material::kLiquidHigh) <= 0.f) {
    m.SetFloat(material::kWobbleX, 0.f);
    m.SetFloat(material::kWobbleZ, 0.f);
    return;
  }

  const float dt = world().clock().deltaTime;
  time += dt;

  const float decay = ClampTo(dt * Recovery, 0.f, 1.f);
  wobbleAmountToAddX = Lerp(wobbleAmountToAddX, 0.f, decay);
  wobbleAmountToAddZ = Lerp(wobbleAmountToAddZ, 0.f, decay);

  pulse = kTwoPi * wobbleSpeed;
  const float s = std::sin(pulse * time);
  wobbleAmountx = wobbleAmountToAddX * s;
  wobbleAmountZ = wobbleAmountToAddZ * s;
  m.SetFloat(material::kWobbleX, wobbleAmountx);
  m.SetFloat(material::kWobbleZ, wobbleAmountZ);

  const Transform& t = object().transform();
  const Vec3 pos = t.position();
  const Vec3 euler = t.eulerAngles();  // each in [0, 360)
  // A stopped clock (time scale 0) measures no motion rather than dividing
  // by zero, which would poison the amplitudes for good.
  velocity = dt > 0.f ? (lastpos - pos) / dt : Vec3(0.f);
  // Per frame, not per second, and without wrap-around correction.
  angularvelocity = euler - lastRot;

  wobbleAmountToAddX +=
      ClampTo((velocity.x + angularvelocity.z * kTurnShare) * Maxwobble, -Maxwobble, Maxwobble);
  wobbleAmountToAddZ +=
      ClampTo((velocity.z + angularvelocity.x * kTurnShare) * Maxwobble, -Maxwobble, Maxwobble);

  lastpos = pos;
  lastRot = euler;
}

}  // namespace tare
