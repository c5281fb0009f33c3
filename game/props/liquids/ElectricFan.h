#pragma once
// The electric fan: a plain component (not a prop) that the sponge switches
// on and off. Put it on the fan; the object the sponge touches there must be
// named "ElectricFan" and tagged "Prop". effect_Wind is the visible wind;
// rotationSelf spins the blades and is enabled only while the fan runs (the
// fan switches it off when it is created).

#include "engine/render/Render.h"

namespace tare {

class RotationSelf;

class ElectricFan : public Component {
  TARE_COMPONENT(ElectricFan)
  Ref<ParticleEffect> effect_Wind;
  Ref<RotationSelf> rotationSelf;

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  // Cue "Wind", the wind effect, the blades spinning.
  void Play();
  void Stop();
};

}  // namespace tare
