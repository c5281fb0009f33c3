#pragma once
// The options as drawn: larger text scales every text of the screen UI
// (within its box, the renderer keeps it there), and reduced motion hides the
// effects that only celebrate (the confetti). Drawn only: the texts' sizes
// and the effects' plays are as the game sets them.

#include <vector>

#include "engine/scene/Scene.h"

namespace tare {

class AccessLook : public Component {
  TARE_COMPONENT(AccessLook)
  ObjRef ui;                          // the screen canvas
  std::vector<ObjRef> motionEffects;  // particle effects left out with reduced motion

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;

 private:
  void Apply(bool largerText, bool reducedMotion);
  bool _largerText = false, _reducedMotion = false;
};

}  // namespace tare
