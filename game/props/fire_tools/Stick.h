#pragma once
// A stick that makes fire by friction. Dragged onto the unlit wood it stands
// upright on it and twirls for 1 s (eight half turns about its own Z axis,
// there and back); then the wood catches fire, the stick loses 2, the wood 2
// more, and play resumes. Dragged onto the burning wood it lies across it and
// catches fire itself 1 s later (weight -8, burns 2 s, then charred). A
// burning stick dragged onto the wood goes straight back.
//
// Content: the object is named "Stick", tagged "Prop", with a trigger box and
// a MeshRenderer on its own object whose material reads "_is_burnning".
//   effect_Fire            the stick's flame: a ParticleEffect on a child
//                          object, authored hidden
//   isFire                 the stick burns; starts false, written by the stick
//   target_WoodVertical    an empty object on the wood: the world pose of the
//                          stick standing upright for drilling
//   target_WoodHorizontal  an empty object on the wood: the world pose of the
//                          stick lying across the burning wood
//   wood                   the level's Wood (object named "Wood")
// Dispatch: "Wood".

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Wood;

class Stick : public Prop {
  TARE_COMPONENT(Stick)
  Ref<ParticleEffect> effect_Fire;
  bool isFire = false;
  ObjRef target_WoodVertical;
  ObjRef target_WoodHorizontal;
  Ref<Wood> wood;
  // How long the stick burns once it has caught fire; it refuses the wood meanwhile.
  static constexpr double kBurnSeconds = 2.0;

  void Declare(Fields& f) override;
  void DeclareState(Fields& f) override;
  const InteractionTable& Interactions() const override;
  // Burning stick: back at once. Burning wood: catch fire from it. Otherwise
  // drill: the wood catches fire when the twirl ends.
  Routine InteractionWood();
  // Catches fire (weight -8, cue "Ignite_2"), burns for 2 s, goes out.
  Routine Ignite();
  // Puts the flame out and gives the charred look.
  void Extinguish();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  void Drill();
  void Drilled();
};

}  // namespace tare
