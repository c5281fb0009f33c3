#pragma once
// The set concrete block: a passive prop, authored hidden in the place of the
// grey concrete and shown when a glass pours over it. It can be weighed and
// dragged; dropped onto any prop it pauses and is put back at once.

#include "game/play/Prop.h"

namespace tare {

class ConcreteBlock : public Prop {
  TARE_COMPONENT(ConcreteBlock)

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
