#pragma once
// The piece of wood that the stick drills. Passive in contact: dropped onto
// any prop it pauses and snaps back. The stick's drilling lights it: it loses
// 10 and burns for 5 s, then goes out with the charred look. A wood that has
// gone out can be drilled and lit again.
//
// Content: the object is named "Wood" (the stick dispatches on it), tagged
// "Prop", with a trigger box and a MeshRenderer on its own object whose
// material reads "_is_burnning" (1 = charred).
//   effect_Fire  the flame: a ParticleEffect on a child object, authored
//                hidden (its object is shown exactly while the wood burns)
//   isFire       the wood burns; starts false, written by the wood
// The stick that drills it holds the reference (its `wood` field).

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Wood : public Prop {
  TARE_COMPONENT(Wood)
  Ref<ParticleEffect> effect_Fire;
  bool isFire = false;
  // How long the wood burns once lit: the window for the stick to catch fire.
  static constexpr double kBurnSeconds = 5.0;

  void Declare(Fields& f) override;
  void DeclareState(Fields& f) override;
  // Catches fire (weight -10, cue "Ignite_1"), burns for 5 s, goes out.
  Routine Ignite();
  // Puts the flame out and gives the charred look.
  void Extinguish();

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
