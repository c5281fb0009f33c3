#pragma once
// Swings the surface of a liquid inside a container as the container moves and
// turns. Attach to the liquid mesh itself (the object carrying the
// MeshRenderer whose material draws "_liquid_high"); the renderer is taken
// from the same object at the first frame. Writes "_WobbleX" and "_WobbleZ"
// every frame; an empty container (level <= 0) writes 0 to both.
//
// A vessel whose weight never changes (the acid) has no weight to draw its
// level from: its prop sets no liquid renderer and `level` is drawn instead.

#include "engine/render/Render.h"

namespace tare {

class Liquid : public Component {
  TARE_COMPONENT(Liquid)
  Ref<MeshRenderer> rend;
  float Maxwobble = 0.03f;   // most wobble added to an amplitude per frame
  float wobbleSpeed = 1.f;   // oscillations per second
  float Recovery = 1.f;      // decay rate of the amplitudes per second
  // The level (0..1) to draw when no prop has set one by the first frame; 0
  // leaves the material as it is.
  float level = 0.f;

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  void OnFrame() override;

  float amplitudeX() const { return wobbleAmountToAddX; }
  float amplitudeZ() const { return wobbleAmountToAddZ; }

 private:
  Vec3 lastpos{0.f};
  Vec3 velocity{0.f};
  Vec3 lastRot{0.f};
  Vec3 angularvelocity{0.f};
  float wobbleAmountx = 0.f;
  float wobbleAmountZ = 0.f;
  float wobbleAmountToAddX = 0.f;
  float wobbleAmountToAddZ = 0.f;
  float pulse = 0.f;
  float time = 0.5f;
};

}  // namespace tare
