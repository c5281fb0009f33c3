#pragma once
// A piece of iron. Ground on the knife stone it becomes a child of the stone
// at local (0, 0.4, 0.5), unturned, strokes along the stone's local Z to -0.5
// and back twice (1 s, "GrindKnife" sounding), and then turns into the fruit
// knife: the burst and "Compound" play, the iron is hidden and the knife
// shown. No weight changes: the knife brings its own authored weight.
//
// Content: the iron's object (any name; tagged "Prop", with a trigger box).
//   knifeStone        the KnifeStone prop, object named "KnifeStone"
//   fruitKnife        the FruitKnife prop, authored hidden where the iron lies
//   effect_Compound   a particle effect at the stone (not a child of the iron,
//                     which is hidden as it plays)
// Dispatch: "KnifeStone".

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class KnifeStone;
class FruitKnife;

class Iron : public Prop {
  TARE_COMPONENT(Iron)
  Ref<KnifeStone> knifeStone;
  Ref<FruitKnife> fruitKnife;
  Ref<ParticleEffect> effect_Compound;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  // Starts the grinding; its tween's completion turns the iron into the knife
  // and ends the interaction.
  void InteractionKnifeStone();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  void Ground();
};

}  // namespace tare
