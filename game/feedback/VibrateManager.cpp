#include "game/feedback/VibrateManager.h"

#include "game/feedback/Cues.h"
#include "game/feedback/Vibrate.h"

namespace tare {

namespace {
constexpr int64_t kPulseMilliseconds = 50;
}  // namespace

// Fire and forget: a new wrapper per pulse looks the device up again.
void VibrateManager::Vibrate() {
  if (!cue::VibrationOn(world())) return;
  tare::Vibrate vibrate(world());
  if (vibrate.HasVibrator()) vibrate.DoVibrate(kPulseMilliseconds);
}

}  // namespace tare
