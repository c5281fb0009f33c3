#pragma once
// A wrapper made anew for every pulse: it looks the device bridge up again
// and passes the vibrator service's calls through unchanged.

#include <cstdint>
#include <vector>

#include "engine/platform/Services.h"

namespace tare {

class World;

class Vibrate {
 public:
  explicit Vibrate(World& world);
  bool HasVibrator();
  void DoVibrate(int64_t milliseconds);
  void DoVibrate(const std::vector<int64_t>& pattern, int32_t repeat);
  void CancelVibrate();

 private:
  VibratorBridge* _vibrator = nullptr;  // empty in an editor
};

}  // namespace tare
