#pragma once
// The big moments, as drawn. At a win the camera eases in a little towards
// the scale while the display counts, and the display pulses as it turns
// green; at a fail the camera shakes with the burst. Both sit inside the
// outcome's own timeline, and both are presentations: the camera's pose, and
// so the driver's camera answer, never change. The camera eases back when the
// next level (or the replay) is set up. The camera's drawn pose is made here
// alone: an ActionFrame beside this component adds its lean on an interaction.

#include "engine/scene/Scene.h"

namespace tare {

class Map;

class OutcomeJuice : public Component {
  TARE_COMPONENT(OutcomeJuice)
  ObjRef display;            // the scale's display canvas: pulses
  ObjRef screen;             // the glass behind the digits: glows with the pulse
  float zoom = 0.08f;        // of the way from the camera to the scale
  float zoomSeconds = 0.9f;  // the win's count and pause
  float zoomOutSeconds = 0.4f;
  float pulseSeconds = 0.2f;  // each of the display's two pulses
  float pulseScale = 0.14f;
  float shakeSeconds = 0.45f;
  float shakeAmount = 0.09f;  // world units at the start of the shake
  float shakeDegrees = 0.6f;

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;

 private:
  void Watch();
  void ApplyCamera(float dt);
  void ApplyDisplay();
  Ref<Map> _level;
  bool _ending = false;
  bool _win = false;
  bool _green = false;
  bool _burst = false;
  float _zoom = 0.f;     // 0..1, eased in at a win and out at the next set-up
  float _pulseT = -1.f;  // seconds into the pulses, -1 when none
  float _shakeT = -1.f;  // seconds into the shake, -1 when none
};

}  // namespace tare
