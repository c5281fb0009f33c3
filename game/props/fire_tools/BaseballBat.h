#pragma once
// The baseball bat that the file makes from the plank: a passive prop,
// authored hidden and shown when the plank is filed. It brings its own
// authored weight. Dragged onto anything, it pauses and snaps back.
//
// Content: any object name (nothing dispatches on it), tagged "Prop", with a
// trigger box, authored hidden where the plank lies. No fields.

#include "game/play/Prop.h"

namespace tare {

class BaseballBat : public Prop {
  TARE_COMPONENT(BaseballBat)

 protected:
  // An empty table: every contact puts the bat back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
