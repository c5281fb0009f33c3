/*
 * Declares the half's references and hands them to the shared fruit-side cut, except
 * `animaTarget`, which that cut does not take: Knife::TakeHalf reads it at contact.
 */
#include "game/props/fruit/WatermelonHalf.h"

#include "game/props/fruit/FruitLocal.h"
#include "game/props/fruit/Knife.h"

namespace tare {

void WatermelonHalf::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Compound", effect_Compound);
  f("knife", knife);
  f("compoundObj_WatermelonHalf", compoundObj_WatermelonHalf);
  f("animaTarget", animaTarget);
}

void WatermelonHalf::InteractionKnife() {
  fruit::CutByKnife(*this, knife, effect_Compound, compoundObj_WatermelonHalf, "compoundObj_WatermelonHalf",
                    false);
}

}  // namespace tare
