#pragma once
// Developer tool: the measured frame rate in a label, coloured by how good it
// is, averaged over windows of at least one real second.

#include "engine/ui/UI.h"

namespace tare {

class FPSPanel : public Component {
  TARE_COMPONENT(FPSPanel)
  Ref<Text> FPSText;

  static inline const Color kWhite{1.f, 1.f, 1.f, 1.f};
  static inline const Color kYellow{1.f, 0.92156863f, 0.015686275f, 1.f};
  static inline const Color kRed{1.f, 0.f, 0.f, 1.f};

  void Declare(Fields& f) override;
  void OnFrame() override;
  // One frame's work with an explicit real-time step (the per-frame step
  // passes the clock's unscaled delta).
  void Tick(float unscaledDelta);
  float measured() const { return fps; }

 private:
  float time = 0.f;
  float frameCount = 0.f;
  float fps = 0.f;
};

}  // namespace tare
