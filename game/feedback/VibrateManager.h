#pragma once
// The single entry point for a 50 ms haptic pulse, gated by the vibration switch.

#include "game/core/Singleton.h"

namespace tare {

class VibrateManager : public Singleton<VibrateManager> {
  TARE_COMPONENT(VibrateManager)
  void Vibrate();
};

}  // namespace tare
