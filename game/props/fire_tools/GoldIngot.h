#pragma once
// The gold ingot that the flamethrower makes from gold dust: a passive prop,
// authored hidden and shown in place of the dust. Dragged onto anything, it
// pauses and snaps back.
//
// Content: the object may be named "GoldIngot" (nothing dispatches on it),
// tagged "Prop", with a trigger box and its own authored weight; authored
// hidden.
//   goldDust   the gold dust object ("GoldDust") this ingot replaces; only
//              the flamethrower reads it

#include "game/play/Prop.h"

namespace tare {

class GoldIngot : public Prop {
  TARE_COMPONENT(GoldIngot)
  ObjRef goldDust;

  void Declare(Fields& f) override;

 protected:
  // An empty table: every contact puts the ingot back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
