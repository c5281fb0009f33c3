#pragma once
// A puddle. Attach to the puddle object, which carries its own MeshRenderer
// (material float "_is_wet": 0 shows no puddle) and the box collider that the
// sponge switches off when it wipes it. Hide() fades the wetness to 0 in 2 s.
// On a melting ice sheet this component sits beside IceSurface, disabled
// until the melt is over.

#include "engine/render/Render.h"

namespace tare {

class Waterlogging : public Component {
  TARE_COMPONENT(Waterlogging)

  // A puddle authored without a wetness (materials carry no authored floats)
  // shows fully wet until it is wiped.
  void OnFirstFrame() override;
  void OnFrame() override;
  // Starts fading the puddle out from its current wetness; it never resets.
  void Hide();

  float hideValue() const { return _hideValue; }
  bool isStartHide() const { return _isStartHide; }

 private:
  Ref<MeshRenderer> _material;  // the puddle's own renderer
  float _hideValue = 0.f;
  bool _isStartHide = false;
};

}  // namespace tare
