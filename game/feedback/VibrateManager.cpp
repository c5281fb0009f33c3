#include "game/feedback/VibrateManager.h"

#include "game/feedback/Vibrate.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {
constexpr int64_t kPulseMilliseconds = 50;

// The vibration switch of the setting panel; off when there is no panel to ask.
bool VibrationOn() {
  const UIManager* ui = UIManager::Instance.get();
  return ui && ui->settingPanel && ui->settingPanel->isPlayVirbate;
}
}  // namespace

// Fire and forget: a new wrapper per pulse looks the device up again.
void VibrateManager::Vibrate() {
  if (!VibrationOn()) return;
  tare::Vibrate vibrate(world());
  if (vibrate.HasVibrator()) vibrate.DoVibrate(kPulseMilliseconds);
}

}  // namespace tare
