#pragma once
// The whole piece of wood. Dragged onto the fruit knife it becomes the knife's
// hilt: the fix effect and cue "Fix" play for 1 s, then the knife gains 40,
// the wood is hidden and the knife's hilt shown. The axe splits it and the
// flamethrower chars it (renaming it "Charcoal", which nothing dispatches on).
//
// Content: the object is named "Wood_Entirety" (the axe, the flamethrower and
// the fruit knife dispatch on it), tagged "Prop", with a trigger box
// (BoxCollider) and a weight badge (`canvasWeight`); the split turns both off.
//   wood_HalfLeft   the Wood_Half of the wood's first child object: the left
//                   half of its visible body (the flamethrower gives its
//                   MeshRenderer the charcoal material)
//   wood_HalfRight  the Wood_Half of the wood's second child: the right half
//   effect_fix      a ParticleEffect played while the wood is fitted
//   fruitKnife      the FruitKnife (object "FruitKnife") whose `hilt` object
//                   is shown when the wood is fitted
// For the axe's scheme 1 the first two children, in child order, are the two
// halves: each carries a Wood_Half, a BoxCollider and a badge, the collider
// and the badge authored off.
// Dispatch: "FruitKnife".

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Wood_Half;
class FruitKnife;

class Wood_Entirety : public Prop {
  TARE_COMPONENT(Wood_Entirety)
  Ref<Wood_Half> wood_HalfLeft;
  Ref<Wood_Half> wood_HalfRight;
  Ref<ParticleEffect> effect_fix;
  Ref<FruitKnife> fruitKnife;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  // The wood stays where it touched the knife; after 1 s it is the hilt.
  Routine InteractionFruitKnife();

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
