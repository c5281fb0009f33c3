#pragma once
// The plank: a passive prop that the file turns into the baseball bat (the
// file hides the plank and shows the bat). Dragged onto anything itself, it
// pauses and snaps back.
//
// Content: the object is named "Plank" (the file dispatches on it), tagged
// "Prop", with a trigger box and its own authored weight. No fields. The
// file's `target_Plank` pose (a child object of the plank or beside it) runs
// along the plank's length on its local X.

#include "game/play/Prop.h"

namespace tare {

class Plank : public Prop {
  TARE_COMPONENT(Plank)

 protected:
  // An empty table: every contact puts the plank back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
