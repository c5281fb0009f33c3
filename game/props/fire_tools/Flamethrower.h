#pragma once
// The flamethrower: burns, melts or dries the prop it is dragged onto. Every
// routine follows one skeleton: glide to the partner's pose (position and
// rotation, 0.5 s, linear), flame on when the turn ends (flame, cue
// "Flamethrower", one pulse), burn until W seconds after the contact, flame
// off, apply the outcome, back to the rest pose.
//   "Candle"          W 1.5; lights and melts the candle one step; candle by
//                     its weightReduce_Flamethrower, self by weightReduce_Candle.
//                     An empty flamethrower (weight <= minWeight) only goes
//                     there and back.
//   "GoldDust"        W 1.5; burst, the dust hidden, the ingot shown; self by
//                     weightReduce_GoldDust
//   "Goldmine_After"  W 1.5; the ore shrinks to 0.8, then hidden, its ingot
//                     shown; no weight change
//   "Wood_Entirety"   W 1; burst, both halves charred, renamed "Charcoal",
//                     the wood by 8
//   "WoodHalf"        W 1; the touched half charred, renamed "CharcoalHalf",
//                     the half by 5
//   "IceSurface"      W 1.5; the ice starts melting at flame on; self by
//                     weightReduce_IceSurface
//   "Sponge"          W 1; self by weightReduce_SpongeSelf, the sponge by
//                     weightReduce_Sponge, dry look once at its minimum. A dry
//                     sponge sends the flamethrower back at once.
// The renames retire burnt wood: no dispatch in the game matches them.
// A routine whose partner is not wired puts the flamethrower back and logs.
//
// Content: the object is named "Flamethrower", tagged "Prop", trigger box.
//   effect_EmissionFire   ParticleEffect at the nozzle (the flame)
//   effect_Compound       ParticleEffect burst (gold, ore, charcoal)
//   target_*              empty objects beside each partner: the world
//                         position and rotation the flamethrower glides to
//                         (target_WoodEntirety serves the halves too)
//   candle                the Candle (object "Candle")
//   goldIngot             the GoldIngot, authored hidden, whose goldDust is
//                         the dust object (named "GoldDust", tagged "Prop")
//   goldmine_After        the treated ore object ("Goldmine_After")
//   goldIngot_goldmine    the ingot object shown in its place, authored hidden
//   woodEntirety          the Wood_Entirety, with wood_HalfLeft/Right set,
//                         each half with a MeshRenderer on its own object
//   CharcoalMaterial      a MeshRenderer whose material is the charred look
//                         (for instance on a hidden child); its material is
//                         copied onto the burnt pieces' own renderers
//   woodHalf              written at each "WoodHalf" contact with the touched
//                         object's Wood_Half (need not be authored)
//   iceSurface            the IceSurface component (object "IceSurface")
//   sponge                the Sponge (object "Sponge")
//   weightReduce_*        the amounts above

#include <initializer_list>
#include <functional>
#include <utility>

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Candle;
class GoldIngot;
class Wood_Entirety;
class Wood_Half;
class IceSurface;
class Sponge;

class Flamethrower : public Prop {
  TARE_COMPONENT(Flamethrower)
  Ref<ParticleEffect> effect_EmissionFire;
  Ref<ParticleEffect> effect_Compound;
  int32_t weightReduce_Candle = 0;
  ObjRef target_Candle;
  Ref<Candle> candle;
  int32_t weightReduce_GoldDust = 0;
  ObjRef target_GoldDust;
  Ref<GoldIngot> goldIngot;
  ObjRef target_GoldmineAfter;
  ObjRef goldmine_After;
  ObjRef goldIngot_goldmine;
  ObjRef target_WoodEntirety;
  Ref<Wood_Entirety> woodEntirety;
  Ref<MeshRenderer> CharcoalMaterial;
  Ref<Wood_Half> woodHalf;
  int32_t weightReduce_IceSurface = 0;
  ObjRef target_IceSurface;
  Ref<IceSurface> iceSurface;
  int32_t weightReduce_Sponge = 0;
  int32_t weightReduce_SpongeSelf = 0;
  ObjRef target_Sponge;
  Ref<Sponge> sponge;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;

  Routine InteractionCandle();
  Routine InteractionGoldDust();
  Routine InteractionGoldmineAfter();
  Routine InteractionWoodEntirety();
  Routine InteractionWoodHalf();
  Routine InteractionIceSurface();
  Routine InteractionSponge();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  using Needed = std::pair<const char*, bool>;
  // Starts the routine when every needed field is set; false (logged) if not.
  bool Begin(Routine (Flamethrower::*routine)(), const char* name, std::initializer_list<Needed> needed);
  bool IsEmpty() const { return weight <= minWeight; }
  // Glides to the target's world pose; `flameOn` runs when the turn ends.
  void Approach(const Object& target, std::function<void()> flameOn);
  void FlameOn();
  void FlameOff();
  void Burst();
  // Gives the piece's own renderer the charred material.
  void Char(Prop& piece);
};

}  // namespace tare
