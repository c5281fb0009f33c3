#pragma once
// A bag of salt. Over the salt pile it pours a little salt and the pile grows
// by 0.05 (never above world height 5.15); over the iron pan it salts the pan,
// moving `weightReduce_ironPan` from the bag into it, but only once the pan
// has boiled dry.
//
// Content: the bag's object (any name; tagged "Prop", with a trigger box).
//   effect_Salt            a particle effect at the bag's mouth (falling salt);
//                          a child of the bag, so it tilts with it
//   target_SaltPile        an empty object above the pile, posed as the bag
//                          should pour (position and rotation)
//   saltPile               the pile object "SaltPile" itself (tagged "Prop",
//                          with a trigger box; scenery, its weight is unused),
//                          standing at or below world height 5.15
//   target_IronPan         an empty object above the pan, posed for pouring
//   ironPan                the IronPan prop that receives the salt
// Dispatch: "SaltPile", "IronPan".

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class IronPan;

class SaltBag : public Prop {
  TARE_COMPONENT(SaltBag)
  Ref<ParticleEffect> effect_Salt;
  int32_t weightReduce_SaltPile = 0;
  ObjRef target_SaltPile;
  ObjRef saltPile;
  int32_t weightReduce_ironPan = 0;
  ObjRef target_IronPan;
  Ref<IronPan> ironPan;

  // The highest world height the pile grows to.
  static constexpr float kPileTop = 5.15f;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  // Starts tweens whose completion steps finish the interaction.
  void InteractionSaltPile();
  Routine InteractionIronPan();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  void PileRisen();
};

}  // namespace tare
