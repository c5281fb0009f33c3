#include "game/feedback/Vibrate.h"

#include "engine/scene/Scene.h"
#include "game/core/DeviceInfo.h"

namespace tare {

// In an editor every call is a no-op; on a device the bridge is the world's
// vibrator service.
Vibrate::Vibrate(World& world) {
  if (DeviceInfo::IsEditor()) return;
  _vibrator = &world.services().vibrator();
}

bool Vibrate::HasVibrator() { return _vibrator && _vibrator->HasVibrator(); }

void Vibrate::DoVibrate(int64_t milliseconds) {
  if (_vibrator) _vibrator->Vibrate(milliseconds);
}

void Vibrate::DoVibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  if (_vibrator) _vibrator->Vibrate(pattern, repeat);
}

void Vibrate::CancelVibrate() {
  if (_vibrator) _vibrator->Cancel();
}

}  // namespace tare
