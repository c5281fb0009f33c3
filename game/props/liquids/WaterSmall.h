#pragma once
// The small glass (scene object "Water_Small"). Dragged onto:
//   "Water"      pours into `water` (the configured glass)
//   "Water_Mid"  pours into `waterMid`
// It has no burner entry: on the burner it is put back at once.
//
// Content to build: liquidMaterial (the liquid mesh); per pour link a socket
// over the receiver (position and rotation), a WaterFlow stream authored
// hidden, the receiving prop and the most weight per pour.

#include "game/play/Prop.h"

namespace tare {

class Water;
class WaterMid;

class WaterSmall : public Prop {
  TARE_COMPONENT(WaterSmall)
  int32_t weightReduce_Water = 0;
  ObjRef target_Water;
  Ref<WaterFlow> waterFlow;
  Ref<Water> water;

  int32_t weightReduce_WaterMid = 0;
  ObjRef target_WaterMid;
  Ref<WaterFlow> waterFlow_Mid;
  Ref<WaterMid> waterMid;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
