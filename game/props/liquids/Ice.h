#pragma once
// A block of ice. On the alcohol burner it melts into water: after 0.5 s the
// ice is hidden and an authored water object is shown in its place. The ice's
// weight goes nowhere; the water carries its own authored weight if it is a
// prop.
//
// Content: the ice's object (tagged "Prop", with a trigger box).
//   target_AlcoholBurner   an empty object on the burner; the ice jumps to its
//                          position (its rotation stays)
//   effect_Fire            the burner's flame particle effect; its object is
//                          hidden while the ice melts (not a child of the ice,
//                          which is hidden at the end)
//   effect_Steam           a particle effect for the steam (not a child of the
//                          ice either)
//   water                  the water object, authored hidden and not under the
//                          ice (for example a "Water" glass prop)
// Dispatch: "AlcoholBurner" (the burner's object name, tagged "Prop").

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Ice : public Prop {
  TARE_COMPONENT(Ice)
  ObjRef target_AlcoholBurner;
  Ref<ParticleEffect> effect_Fire;
  Ref<ParticleEffect> effect_Steam;
  ObjRef water;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  Routine InteractionAlcoholBurner();

 protected:
  bool HandlesContacts() const override { return true; }
};

}  // namespace tare
