#pragma once
// A coconut half (scene object "CocoHalf"; its `id` selects its entry in the
// coconut arrays of the glasses that pour into it). Dragged onto:
//   "CocoHalf"            pours its juice into `cocoHalfOther`
//   "Glass_CoconutJuice"  pours into `glass_CoconutJuice` (a Water glass)
//
// Content to build: liquidMaterial (the juice mesh); per link a socket over
// the receiver (position and rotation), a WaterFlow stream authored hidden,
// the receiving prop and the most weight per pour.

#include "game/play/Prop.h"

namespace tare {

class Water;

class CocoHalf : public Prop {
  TARE_COMPONENT(CocoHalf)
  int32_t weightReduce_CocoHalf = 0;
  ObjRef target_CocoHalf;
  Ref<CocoHalf> cocoHalfOther;
  Ref<WaterFlow> coconutJuiceFlow;

  int32_t weightReduce_GlassCoconutJuice = 0;
  ObjRef target_GlassCoconutJuice;
  Ref<Water> glass_CoconutJuice;
  Ref<WaterFlow> coconutJuiceFlow_Glass;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
