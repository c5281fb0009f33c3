#pragma once
// A plain piece of fruit: a passive prop with its own authored weight;
// dragged onto anything it pauses and snaps back.
//
// Content: any object name other than the knife's dispatch names, tagged
// "Prop", with a trigger box. No fields.

#include "game/play/Prop.h"

namespace tare {

class Fruits : public Prop {
  TARE_COMPONENT(Fruits)

 protected:
  // An empty table: every contact puts the fruit back.
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
