#pragma once
// The wine glass (scene object "RedWineGlass"): a passive prop that the
// bottle pours into. It can be weighed and dragged; dropped onto any prop it
// pauses and is put back at once. Give it a liquidMaterial (its wine mesh)
// so that the pour draws its level.

#include "game/play/Prop.h"

namespace tare {

class RedWineGlass : public Prop {
  TARE_COMPONENT(RedWineGlass)

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
