#pragma once
// A watermelon half: a passive prop that the knife cuts. It carries what the
// knife needs for that cut: the knife takes this half, its pose target and
// its pieces at the contact. Dragged onto anything itself, it pauses and
// snaps back.
//
// Content: the object is named "WatermelonHalf" (the knife dispatches on it;
// several halves may share the name), tagged "Prop", with a trigger box.
//   effect_Compound              a particle effect at the half (not its child;
//                                used only by InteractionKnife)
//   knife                        the Knife prop (used only by InteractionKnife)
//   compoundObj_WatermelonHalf   this half's pieces (typically two
//                                WatermelonQuarter props), authored hidden
//   animaTarget                  an empty object over this half, posed as the
//                                knife saws (its local X is the sawing direction)

#include <vector>

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Knife;

class WatermelonHalf : public Prop {
  TARE_COMPONENT(WatermelonHalf)
  Ref<ParticleEffect> effect_Compound;
  Ref<Knife> knife;
  std::vector<ObjRef> compoundObj_WatermelonHalf;
  ObjRef animaTarget;

  void Declare(Fields& f) override;
  // The cut started from the half's side, which nothing in the game calls:
  // the knife saws at its current pose target; then the burst (no cue), a
  // pulse, knife and half hidden, the pieces shown, the half put back.
  void InteractionKnife();

 protected:
  // An empty table: every contact puts the half back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
