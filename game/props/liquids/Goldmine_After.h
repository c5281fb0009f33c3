#pragma once
// The treated ore: a passive prop, shown when the acid has worked on the ore.
// It can be weighed and dragged; dropped onto any other prop it pauses and
// snaps back. The flamethrower acts on it.
//
// Content: the object is named "Goldmine_After" (the flamethrower dispatches
// on it), tagged "Prop", with a trigger box and its own authored weight;
// authored hidden. No fields.

#include "game/play/Prop.h"

namespace tare {

class Goldmine_After : public Prop {
  TARE_COMPONENT(Goldmine_After)

 protected:
  // An empty table: every contact puts the treated ore back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
