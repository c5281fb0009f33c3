/*
 * Fits the wood to the knife as its hilt when the wood is the prop being dragged. The table entry
 * checks the wiring and only then starts the routine, which plays effect and cue, waits a second
 * and makes the swap. The knife runs its own routine for the opposite drag.
 */
#include "game/props/fire_tools/Wood_Entirety.h"

#include "game/core/DataManager.h"
#include "game/props/fire_tools/FruitKnife.h"
#include "game/props/fire_tools/Wood_Half.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr double kWoodEntiretyFitSeconds = 1.0;
}  // namespace

void Wood_Entirety::Declare(Fields& f) {
  Prop::Declare(f);
  f("wood_HalfLeft", wood_HalfLeft);
  f("wood_HalfRight", wood_HalfRight);
  f("effect_fix", effect_fix);
  f("fruitKnife", fruitKnife);
}

const InteractionTable& Wood_Entirety::Interactions() const {
  static const InteractionTable table = {
      On<Wood_Entirety>(DataManager::name_FruitKnife, InteractionKind::Fit,
                        [](Wood_Entirety& wood, Object&) {
                          FruitKnife* knife = wood.fruitKnife.get();
                          // The hilt is read only through a non-null knife; effect_fix is not
                          // required here, so the routine tests it before each use.
                          if (interaction::Missing(wood, "InteractionFruitKnife",
                                                   {{"fruitKnife", knife != nullptr},
                                                    {"fruitKnife.hilt", knife && knife->hilt}}))
                            return false;  // the protocol puts the wood back
                          wood.StartRoutine(wood.InteractionFruitKnife());
                          return true;
                        }),
  };
  return table;
}

// Hiding its own object ends the routine after this step, which is why the
// ending comes in the same step as the hiding.
Routine Wood_Entirety::InteractionFruitKnife() {
  if (ParticleEffect* fix = effect_fix.get()) fix->Play();
  cue::Play(world(), DataManager::audio_Fix);
  co_await Wait(kWoodEntiretyFitSeconds);
  if (ParticleEffect* fix = effect_fix.get()) fix->Stop();
  cue::Stop(world(), DataManager::audio_Fix);
  // Fetched again after the wait; if it is null, the weight and the hilt are skipped but the wood
  // is still hidden and the interaction ended.
  FruitKnife* knife = fruitKnife.get();
  if (knife) knife->WeightAdd(FruitKnife::kHiltWeight);
  object().SetActive(false);
  if (Object* hilt = knife ? knife->hilt.get() : nullptr) hilt->SetActive(true);
  EndInteraction();
}

}  // namespace tare
