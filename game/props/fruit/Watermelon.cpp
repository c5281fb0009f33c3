/*
 * Hands the watermelon's references to the shared fruit-side cut; `false` leaves out the
 * "Compound" cue, so the burst plays without it.
 */
#include "game/props/fruit/Watermelon.h"

#include "game/props/fruit/FruitLocal.h"
#include "game/props/fruit/Knife.h"

namespace tare {

void Watermelon::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Compound", effect_Compound);
  f("knife", knife);
  f("compoundObj_Watermelon", compoundObj_Watermelon);
}

void Watermelon::InteractionKnife() {
  fruit::CutByKnife(*this, knife, effect_Compound, compoundObj_Watermelon, "compoundObj_Watermelon", false);
}

}  // namespace tare
