/*
 * Forwards each request to the world's manager, looked up again on every call, and does nothing
 * when there is none. Play does not test the switch here, because AudioManager::Play itself calls
 * back into SoundOn.
 */
#include "game/feedback/Cues.h"

#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrateManager.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/UIManager.h"

namespace tare::cue {

void Play(World& world, const std::string& name) {
  if (AudioManager* audio = AudioManager::Instance(world).get()) audio->Play(name);
}

void Stop(World& world, const std::string& name) {
  if (AudioManager* audio = AudioManager::Instance(world).get()) audio->Stop(name);
}

void StopAll(World& world) {
  if (AudioManager* audio = AudioManager::Instance(world).get()) audio->StopAll();
}

void Vibrate(World& world) {
  if (VibrateManager* vibrate = VibrateManager::Instance(world).get()) vibrate->Vibrate();
}

// A missing UI manager or panel reads as off, so AudioManager::Play then starts nothing.
bool SoundOn(World& world) {
  const UIManager* ui = UIManager::Instance(world).get();
  return ui && ui->settingPanel && ui->settingPanel->isPlayMusic;
}

bool VibrationOn(World& world) {
  const UIManager* ui = UIManager::Instance(world).get();
  return ui && ui->settingPanel && ui->settingPanel->isPlayVirbate;
}

}  // namespace tare::cue
