#pragma once
// The grinding stone: a passive prop. The fruit knife and the iron are ground
// on it; dragged onto anything itself, it pauses and snaps back.
//
// Content: the object is named "KnifeStone" (the knife and the iron dispatch
// on it), tagged "Prop", with a trigger box. No fields. The tools ground on it
// become its children at fixed local poses (the knife at (0.7, 0.5, 0.5) turned
// 180 degrees about the stone's up axis, the iron at (0, 0.4, 0.5)) and stroke
// along its local Z between 0.5 and -0.5: author the stone unscaled, its up
// axis up and its working face along local Z. A ground knife stays its child,
// so it moves with the stone when the stone is dragged.

#include "game/play/Prop.h"

namespace tare {

class KnifeStone : public Prop {
  TARE_COMPONENT(KnifeStone)

 protected:
  // An empty table: every contact puts the stone back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
