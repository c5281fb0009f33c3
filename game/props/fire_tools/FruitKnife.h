#pragma once
// The fruit knife made from the iron. Ground on the knife stone it becomes a
// child of the stone at local (0.7, 0.5, 0.5), turned 180 degrees about the
// stone's up axis, strokes along the stone's local Z to -0.5 and back twice
// (1 s, "GrindKnife" sounding), and then its blade is 0.5 shorter (never below
// local Z scale 0.8) and the knife `weightReduce_knifeStone` lighter. Dragged
// onto the whole wood it stays where it is while "Fix" sounds and `effect_fix`
// plays for 1 s; then the wood is hidden, the hilt shown and the knife gains
// 40. The whole wood dragged onto the knife does the same from its side.
//
// Content: the knife's object is named "FruitKnife" (the whole wood
// dispatches on it), tagged "Prop", with a trigger box; authored hidden where
// the iron lies (the iron shows it).
//   blade                     the blade, a child of the knife, its length along
//                             its local Z scale (above 0.8 to shorten at all)
//   hilt                      the wooden hilt, a child of the knife, authored
//                             hidden
//   weightReduce_knifeStone   the weight lost per grinding
//   knifeStone                the KnifeStone prop, object named "KnifeStone"
//   effect_fix                a particle effect at the knife
//   wood_Entirety             the Wood_Entirety prop, object named
//                             "Wood_Entirety", whose own `fruitKnife` is this knife
// Dispatch: "KnifeStone", "Wood_Entirety".

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class KnifeStone;
class Wood_Entirety;

class FruitKnife : public Prop {
  TARE_COMPONENT(FruitKnife)
  ObjRef blade;
  ObjRef hilt;
  int32_t weightReduce_knifeStone = 0;
  Ref<KnifeStone> knifeStone;
  Ref<ParticleEffect> effect_fix;
  Ref<Wood_Entirety> wood_Entirety;

  // The blade's local Z scale never drops below this.
  static constexpr float kBladeFloor = 0.8f;
  // What the fitted hilt adds to the knife's weight.
  static constexpr int32_t kHiltWeight = 40;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  // Starts the grinding; its tween's completion shortens the blade, takes
  // the weight off and ends the interaction.
  void InteractionKnifeStone();
  Routine InteractionWoodEntirety();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  void Ground();
  void BladeShrink();
};

}  // namespace tare
