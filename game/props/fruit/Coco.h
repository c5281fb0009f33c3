#pragma once
// The coconut: a passive prop that the knife cuts (the knife hides it and
// shows its pieces). Dragged onto anything itself, it pauses and snaps back.
//
// Content: the object is named "Coco" (the knife dispatches on it), tagged
// "Prop", with a trigger box. The fields serve InteractionKnife, the cut
// started from the coconut's side, which nothing in the game calls:
//   effect_Compound    a particle effect at the coconut (not its child)
//   knife              the Knife prop
//   compoundObj_Coco   the coconut's pieces, authored hidden

#include <vector>

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Knife;

class Coco : public Prop {
  TARE_COMPONENT(Coco)
  Ref<ParticleEffect> effect_Compound;
  Ref<Knife> knife;
  std::vector<ObjRef> compoundObj_Coco;

  void Declare(Fields& f) override;
  // The knife saws at its current pose target; then the burst, "Compound",
  // a pulse, knife and coconut hidden, the pieces shown, the coconut put back.
  void InteractionKnife();

 protected:
  // An empty table: every contact puts the coconut back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
