#pragma once
// The gold ore: a passive prop. It can be weighed and dragged; dropped onto
// any other prop it pauses and snaps back. The acid hides it and shows the
// treated ore in its place.
//
// Content: the object is named "Goldmine_Before" (the acid dispatches on it),
// tagged "Prop", with a trigger box and its own authored weight. No fields.

#include "game/play/Prop.h"

namespace tare {

class Goldmine_Before : public Prop {
  TARE_COMPONENT(Goldmine_Before)

 protected:
  // An empty table: every contact puts the ore back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
