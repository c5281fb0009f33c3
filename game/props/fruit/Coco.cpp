/*
 * Hands the coconut's references to the shared fruit-side cut; `true` adds the "Compound" cue, and
 * the quoted field name labels the pieces check.
 */
#include "game/props/fruit/Coco.h"

#include "game/props/fruit/FruitLocal.h"
#include "game/props/fruit/Knife.h"

namespace tare {

void Coco::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Compound", effect_Compound);
  f("knife", knife);
  f("compoundObj_Coco", compoundObj_Coco);
}

void Coco::InteractionKnife() {
  fruit::CutByKnife(*this, knife, effect_Compound, compoundObj_Coco, "compoundObj_Coco", true);
}

}  // namespace tare
