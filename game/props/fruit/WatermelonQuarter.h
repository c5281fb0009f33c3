#pragma once
// A watermelon quarter: one of the pieces a cut half shows. A passive prop
// with its own authored weight; dragged onto anything it pauses and snaps
// back, and the knife does not cut it.
//
// Content: any object name other than the knife's dispatch names (nothing
// dispatches on it), tagged "Prop", with a trigger box, authored hidden. No
// fields.

#include "game/play/Prop.h"

namespace tare {

class WatermelonQuarter : public Prop {
  TARE_COMPONENT(WatermelonQuarter)

 protected:
  // An empty table: every contact puts the quarter back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
