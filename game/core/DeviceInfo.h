#pragma once
// The screen's aspect class (height / width in single precision, open bands).

#include "engine/scene/Scene.h"

namespace tare {

enum class DeviceType : int32_t { iPad = 0, Normal = 1, AndroidNarrow = 2, iPhoneX = 3, SuperNarrow = 4 };

class DeviceInfo {
 public:
  static DeviceType CurrentDevice(World& world);
  static DeviceType Classify(int width, int height);
  // True inside an authoring editor; this game has none.
  static bool IsEditor() { return false; }
};

// Sets the target frame rate to 100, as the game manager's creation step does.
class FPSLimit {
 public:
  static void LimitFPS(World& world);
};

}  // namespace tare
