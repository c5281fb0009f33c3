#pragma once
// A glass (scene object "Water", or "Glass_CoconutJuice" for the juice
// glass). Dragged onto:
//   "AlcoholBurner"  boils: loses weightReduce_AlcoholBurner in 1 s
//   "Sponge"         pours into `sponge`
//   "CocoHalf"       pours into the coconut half chosen by the touched half's id
//   "Water_Mid"      pours into `waterMid`
//   "Water_Small"    pours into `waterSmall`
//   "ConcreteGrey"   pours over the grey concrete, which sets into `concreteBlock`
//
// Content to build (sockets are empty child objects placed where the glass
// goes; a pour pose gives position and rotation, a burner place position only):
//   liquidMaterial       the glass's liquid mesh (MeshRenderer, "_liquid_high")
//   target_AlcoholBurner socket on the burner; effect_Fire the burner's flame
//                        (ParticleEffect, hidden while the glass stands on it),
//                        effect_Steam steam above the glass
//   pour links (weightReduce_X, target_X pose over the receiver, a WaterFlow
//   stream object authored hidden, the receiving prop):
//     sponge: weightReduce_Sponge, target_Sponge, waterFlow, sponge (Sponge)
//     medium: weightReduce_WaterMid, target_WaterMid, waterFlow_Mid, waterMid
//     small:  weightReduce_WaterSmall, target_WaterSmall, waterFlow_Small, waterSmall
//     coconut halves: four parallel arrays indexed by each CocoHalf's `id`:
//       weightReduce_CocoHalfs, target_CocoHalfs, cocoHalfs, coconutJuiceFlows
//       (an entry for every half id of the level; the chosen entry is copied
//       into weightReduce_CocoHalf, target_CocoHalf, cocoHalf, coconutJuiceFlow)
//   concrete: weightReduce_ConcreteGrey, target_ConcreteGrey (pose),
//     waterFlow_ConcreteGrey, effect_Compound (not under concreteGrey: it
//     plays as the concrete hides), concreteGrey (the object named
//     "ConcreteGrey", tagged "Prop"), concreteBlock (a ConcreteBlock prop
//     authored hidden in its place)

#include <vector>

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Sponge;
class CocoHalf;
class WaterMid;
class WaterSmall;
class ConcreteBlock;

class Water : public Prop {
  TARE_COMPONENT(Water)
  int32_t weightReduce_AlcoholBurner = 0;
  ObjRef target_AlcoholBurner;
  Ref<ParticleEffect> effect_Fire;
  Ref<ParticleEffect> effect_Steam;

  int32_t weightReduce_Sponge = 0;
  ObjRef target_Sponge;
  Ref<WaterFlow> waterFlow;
  Ref<Sponge> sponge;

  std::vector<int32_t> weightReduce_CocoHalfs;
  int32_t weightReduce_CocoHalf = 0;
  std::vector<ObjRef> target_CocoHalfs;
  ObjRef target_CocoHalf;
  std::vector<Ref<CocoHalf>> cocoHalfs;
  Ref<CocoHalf> cocoHalf;
  std::vector<Ref<WaterFlow>> coconutJuiceFlows;
  Ref<WaterFlow> coconutJuiceFlow;

  int32_t weightReduce_WaterMid = 0;
  ObjRef target_WaterMid;
  Ref<WaterFlow> waterFlow_Mid;
  Ref<WaterMid> waterMid;

  int32_t weightReduce_WaterSmall = 0;
  ObjRef target_WaterSmall;
  Ref<WaterFlow> waterFlow_Small;
  Ref<WaterSmall> waterSmall;

  int32_t weightReduce_ConcreteGrey = 0;
  ObjRef target_ConcreteGrey;
  Ref<WaterFlow> waterFlow_ConcreteGrey;
  Ref<ParticleEffect> effect_Compound;
  ObjRef concreteGrey;
  Ref<ConcreteBlock> concreteBlock;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;

  Routine InteractionAlcoholBurner();
  Routine InteractionSponge();
  Routine InteractionConcreteGrey();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  // Copies the coconut link of the touched half's id into the chosen fields;
  // false (logged) when the half has no prop or its id has no entry.
  bool ChooseCocoHalf(const Object& other);
};

}  // namespace tare
