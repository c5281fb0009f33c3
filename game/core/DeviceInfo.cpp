#include "game/core/DeviceInfo.h"

#include "engine/time/Time.h"

namespace tare {

DeviceType DeviceInfo::CurrentDevice(World& world) {
  const Screen& screen = world.screen();
  return Classify(screen.width, screen.height);
}

// Open bands on height / width in single precision, tested in order; a ratio
// on a bound or between bands is Normal. A screen without a size has no
// ratio and is Normal too.
DeviceType DeviceInfo::Classify(int width, int height) {
  if (width <= 0 || height <= 0) return DeviceType::Normal;
  const float r = float(height) / float(width);
  if (r > 1.3f && r < 1.4f) return DeviceType::iPad;
  if (r > 1.7f && r < 1.8f) return DeviceType::Normal;
  if (r > 1.8f && r < 2.1f) return DeviceType::AndroidNarrow;
  if (r > 2.1f && r < 2.2f) return DeviceType::iPhoneX;
  if (r > 2.2f) return DeviceType::SuperNarrow;
  return DeviceType::Normal;
}

void FPSLimit::LimitFPS(World& world) { world.clock().targetFrameRate = 100; }

}  // namespace tare
