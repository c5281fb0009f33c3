#include "game/props/liquids/ElectricFan.h"

#include "game/core/DataManager.h"
#include "game/effects/RotationSelf.h"
#include "game/play/PourLocal.h"

namespace tare {

void ElectricFan::Declare(Fields& f) {
  Component::Declare(f);
  f("effect_Wind", effect_Wind);
  f("rotationSelf", rotationSelf);
}

// Content cannot author a component disabled; the blades stand still until
// the fan is switched on.
void ElectricFan::OnFirstFrame() {
  if (RotationSelf* blades = rotationSelf.get()) blades->SetEnabled(false);
}

void ElectricFan::Play() {
  cue::Play(world(), DataManager::audio_Wind);
  if (ParticleEffect* wind = effect_Wind.get()) wind->Play();
  if (RotationSelf* blades = rotationSelf.get()) blades->SetEnabled(true);
}

void ElectricFan::Stop() {
  cue::Stop(world(), DataManager::audio_Wind);
  if (ParticleEffect* wind = effect_Wind.get()) wind->Stop();
  if (RotationSelf* blades = rotationSelf.get()) blades->SetEnabled(false);
}

}  // namespace tare
