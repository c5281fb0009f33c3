#pragma once
// The wine bottle (its scene object must be named "RedWine": the pour plays
// the cue "RedWine" for it instead of "PourWater"). Dragged onto
// "RedWineGlass" it pours into `redWineGlass`; everything else puts it back.
//
// Content to build: liquidMaterial (the wine mesh), target_RedWineGlass (a
// socket over the glass, position and rotation), redWineFlow (a WaterFlow
// stream authored hidden), redWineGlass (the RedWineGlass prop, with its own
// liquid mesh) and weightReduce_RedWineGlass.

#include "game/play/Prop.h"

namespace tare {

class RedWineGlass;

class RedWine : public Prop {
  TARE_COMPONENT(RedWine)
  int32_t weightReduce_RedWineGlass = 0;
  ObjRef target_RedWineGlass;
  Ref<WaterFlow> redWineFlow;
  Ref<RedWineGlass> redWineGlass;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
