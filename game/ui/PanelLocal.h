#pragma once
// Small helpers shared by the panels: the click cue and the switch to one of
// the UI manager's panels.

#include "game/core/DataManager.h"
#include "game/feedback/Cues.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"

namespace tare::panel {

// The button click cue; the audio manager applies the sound switch.
inline void PlayClick(World& world) {
  cue::Play(world, DataManager::audio_Button);
}

// Pops every panel and shows the UI manager's panel held in `field`.
template <class T>
void ChangeTo(World& world, Ref<T> UIManager::*field) {
  UIManager* ui = UIManager::Instance(world).get();
  if (!ui) return;
  if (T* target = (ui->*field).get()) ui->ChangeUIPanel(target->object());
}

// Registers a method of `panel` as a click listener; the handle keeps a
// destroyed panel from being called.
template <class T>
void Listen(const Ref<Button>& button, T* panel, void (T::*method)()) {
  if (!button) return;
  Ref<T> self(panel);
  button->AddListener([self, method] {
    if (T* p = self.get()) (p->*method)();
  });
}

}  // namespace tare::panel
