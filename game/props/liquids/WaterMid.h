#pragma once
// The medium glass (scene object "Water_Mid"). Dragged onto:
//   "Water"          pours into `water` (the configured glass, whatever
//                    object of that name was touched)
//   "Water_Small"    pours into `waterSmall`
//   "AlcoholBurner"  boils, as the glass does
//
// Content to build: liquidMaterial (the liquid mesh); per pour link a socket
// over the receiver (position and rotation), a WaterFlow stream authored
// hidden, the receiving prop and the most weight per pour; for the burner a
// socket on it (position only), its flame effect_Fire and the steam
// effect_Steam.

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Water;
class WaterSmall;

class WaterMid : public Prop {
  TARE_COMPONENT(WaterMid)
  int32_t weightReduce_Water = 0;
  ObjRef target_Water;
  Ref<WaterFlow> waterFlow;
  Ref<Water> water;

  int32_t weightReduce_WaterSmall = 0;
  ObjRef target_WaterSmall;
  Ref<WaterFlow> waterFlow_Small;
  Ref<WaterSmall> waterSmall;

  int32_t weightReduce_AlcoholBurner = 0;
  ObjRef target_AlcoholBurner;
  Ref<ParticleEffect> effect_Fire;
  Ref<ParticleEffect> effect_Steam;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  Routine InteractionAlcoholBurner();

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
