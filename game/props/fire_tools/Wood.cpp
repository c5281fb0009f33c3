/*
 * Runs one burn of the wood, from lighting to charring. Ignite raises isFire, waits out the burn
 * and calls Extinguish; the stick reads that flag to choose between drilling and catching fire.
 */
#include "game/props/fire_tools/Wood.h"

#include "game/core/DataManager.h"
#include "game/props/fire_tools/BurnLocal.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr int32_t kWoodIgniteWeight = 10;
}  // namespace

void Wood::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Fire", effect_Fire);
  f("isFire", isFire);
}

void Wood::DeclareState(Fields& f) {
  Prop::DeclareState(f);
  f("isFire", isFire);
}

// Runs alongside play: the game is not held while the wood burns.
Routine Wood::Ignite() {
  // Set before the wait, so a stick arriving meanwhile finds the wood burning.
  isFire = true;
  burn::SetFlame(effect_Fire.get(), true);
  WeightReduce(kWoodIgniteWeight);
  cue::Play(world(), DataManager::audio_Ignite1);
  co_await Wait(kBurnSeconds);
  Extinguish();
  cue::Stop(world(), DataManager::audio_Ignite1);
}

void Wood::Extinguish() {
  isFire = false;
  burn::SetFlame(effect_Fire.get(), false);
  burn::Char(*this);
}

}  // namespace tare
