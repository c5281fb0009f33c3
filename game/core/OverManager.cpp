#include "game/core/OverManager.h"

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/MapManager.h"
#include "game/feedback/Cues.h"
#include "game/play/ElectronicScale.h"
#include "game/play/Rules.h"
#include "game/ui/OverPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {
void PlayEffect(const Ref<ParticleEffect>& effect) {
  if (effect) effect->Play();
}
}  // namespace

void OverManager::Declare(Fields& f) {
  Singleton::Declare(f);
  f("electronicScale_Broken", electronicScale_Broken);
  f("effect_Blast", effect_Blast);
  f("effect_Win", effect_Win);
}

// With no level set up there is no target, so nothing ends.
bool OverManager::IsOver(int32_t allWeight) const {
  const Map* map = MapManager::Instance(world()) ? MapManager::Instance(world())->currentMap.get() : nullptr;
  return map && rules::Ends(allWeight, map->passLevelCondition);
}

Routine OverManager::Win() {
  co_await Wait(0.9);
  PlayEffect(effect_Win);
  cue::Play(world(), DataManager::audio_Win);
  UIManager::Instance(world())->overPanel->PanelShow(true);
}

// Run by this manager, not by the scale: the routine hides the scale, which
// would stop a routine the scale owned.
void OverManager::Fail() { StartRoutine(Fail(1.f)); }

Routine OverManager::Fail(float time) {
  GameManager::Instance(world())->electronicScale->Broken();
  cue::Play(world(), DataManager::audio_ElectronicScaleBroken);
  co_await Wait(1.0);

  GameManager::Instance(world())->electronicScale->object().SetActive(false);
  electronicScale_Broken->SetActive(true);
  PlayEffect(effect_Blast);
  cue::Play(world(), DataManager::audio_Blast);
  cue::Vibrate(world());
  cue::Stop(world(), DataManager::audio_ElectronicScaleBroken);
  co_await Wait(time);

  UIManager::Instance(world())->overPanel->PanelShow(false);
  cue::Play(world(), DataManager::audio_Fail);
}

}  // namespace tare
