#pragma once
// The whole watermelon: a passive prop that the knife cuts (the knife hides
// it and shows its pieces, typically two WatermelonHalf props). Dragged onto
// anything itself, it pauses and snaps back.
//
// Content: the object is named "Watermelon" (the knife dispatches on it),
// tagged "Prop", with a trigger box. The fields serve InteractionKnife, the
// cut started from the watermelon's side, which nothing in the game calls:
//   effect_Compound          a particle effect at the watermelon (not its child)
//   knife                    the Knife prop
//   compoundObj_Watermelon   the watermelon's pieces, authored hidden

#include <vector>

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Knife;

class Watermelon : public Prop {
  TARE_COMPONENT(Watermelon)
  Ref<ParticleEffect> effect_Compound;
  Ref<Knife> knife;
  std::vector<ObjRef> compoundObj_Watermelon;

  void Declare(Fields& f) override;
  // The knife saws at its current pose target; then the burst (no cue), a
  // pulse, knife and watermelon hidden, the pieces shown, the watermelon put
  // back.
  void InteractionKnife();

 protected:
  // An empty table: every contact puts the watermelon back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
