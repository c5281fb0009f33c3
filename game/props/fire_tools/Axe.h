#pragma once
// The axe. Dragged onto the whole wood it jumps into the chopping pose (made
// a child of `target_WoodEntirety`), swings once (0.2 s in: local rotation to
// (0, 90, 0) in 0.5 s, back to (0, 0, 0) in 0.1 s from 0.71 s) and at 0.81 s
// splits the wood by the level's scheme:
//   1  the whole wood's first two children (its halves) open by 100 degrees
//      each way about their local Z in 0.3 s, then become props of their own
//      with colliders and badges; play resumes at 1.11 s;
//   2  burst and cue "Compound"; `woodHalfs` 0 and 1 are hidden, 2 and 3
//      shown; play resumes at 0.81 s.
// Either way the whole wood stays in place without collider or badge, so it
// cannot be touched again; no weight changes. Any other scheme puts the axe
// straight back and logs an error, as does missing content for the scheme.
// The axe stays a child of the chopping pose; PutDown restores its world pose.
//
// Content: the object is named "Axe", tagged "Prop", with a trigger box.
//   schemeIndex          1 or 2, as above
//   target_WoodEntirety  an empty object of unit scale at the wood (the
//                        chopping pose; the axe is laid at its origin)
//   wood_Entirety        the level's Wood_Entirety
//   effect_Compound      a ParticleEffect burst (scheme 2)
//   woodHalfs            scheme 2: at least four objects; 0 and 1 shown at
//                        start (hidden by the split), 2 and 3 authored hidden
// Dispatch: "Wood_Entirety".

#include <vector>

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Wood_Entirety;

class Axe : public Prop {
  TARE_COMPONENT(Axe)
  int32_t schemeIndex = 0;
  ObjRef target_WoodEntirety;
  Ref<Wood_Entirety> wood_Entirety;
  Ref<ParticleEffect> effect_Compound;
  std::vector<ObjRef> woodHalfs;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  Routine InteractionWoodEntirety();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  // True when the scheme is known and its content is there; logs otherwise.
  bool CanChop();
  void OpenHalves();   // scheme 1
  void HalvesOpen();   // scheme 1, when the halves have opened
  void SwapPieces();   // scheme 2
};

}  // namespace tare
