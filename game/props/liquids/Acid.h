#pragma once
// A bottle of acid. Over the ore it pours: at 0.5 s the stream shows, the ore
// fizzes and shrinks to 0.95 over 1 s, and at 1.6 s the ore is hidden and the
// treated ore shown in its place. No weight changes anywhere: the two ores
// are separate props with their own authored weights.
//
// Content: the bottle's object (tagged "Prop", with a trigger box).
//   target_GoldmineBefore  an empty object above the ore, posed as the bottle
//                          should pour (position and rotation)
//   acidFlow               a WaterFlow stream, a hidden child of the bottle at
//                          its neck (with its own MeshRenderer)
//   effect_Compound        a particle effect at the ore (burst when it turns)
//   effect_Steam           a particle effect at the ore (fumes)
//   goldmine_Before        the ore object "Goldmine_Before" (a Goldmine_Before
//                          prop); the effects must not be its children
//   goldmine_After         the treated ore "Goldmine_After" (a Goldmine_After
//                          prop), authored hidden where the ore stands
// Dispatch: "Goldmine_Before".

#include "engine/render/Render.h"
#include "game/effects/WaterFlow.h"
#include "game/play/Prop.h"

namespace tare {

class Acid : public Prop {
  TARE_COMPONENT(Acid)
  ObjRef target_GoldmineBefore;
  Ref<WaterFlow> acidFlow;
  Ref<ParticleEffect> effect_Compound;
  Ref<ParticleEffect> effect_Steam;
  ObjRef goldmine_Before;
  ObjRef goldmine_After;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  Routine InteractionGoldmineBefore();

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
