#pragma once
// The number of what you hold is always readable: the weight badge of the
// prop in the hand is drawn in front of the badges it overlaps. Once let go
// it stays in front until another prop is picked up, so the badges never
// swap places while the prop eases onto the plate or back to its place.
// Drawn only: the badge canvas's presentation.

#include "engine/scene/Scene.h"
#include "game/play/Prop.h"

namespace tare {

class BadgeFront : public Component {
  TARE_COMPONENT(BadgeFront)

  void OnLateFrame() override;
  void OnDisable() override;
  // The prop whose badge is in front, or null.
  const Prop* prop() const { return _prop.get(); }

 private:
  void Bring(Object* badge);
  Ref<Prop> _prop;
  ObjRef _badge;
};

}  // namespace tare
