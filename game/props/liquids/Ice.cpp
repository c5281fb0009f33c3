#include "game/props/liquids/Ice.h"

#include "game/core/DataManager.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr double kIceMeltSeconds = 0.5;
}  // namespace

void Ice::Declare(Fields& f) {
  Prop::Declare(f);
  f("target_AlcoholBurner", target_AlcoholBurner);
  f("effect_Fire", effect_Fire);
  f("effect_Steam", effect_Steam);
  f("water", water);
}

const InteractionTable& Ice::Interactions() const {
  static const InteractionTable table = {
      On<Ice>(DataManager::name_AlcoholBurner, InteractionKind::Melt,
              [](Ice& ice, Object&) {
                if (interaction::Missing(ice, "InteractionAlcoholBurner",
                                         {{"target_AlcoholBurner", bool(ice.target_AlcoholBurner)},
                                          {"effect_Fire", bool(ice.effect_Fire)},
                                          {"effect_Steam", bool(ice.effect_Steam)},
                                          {"water", bool(ice.water)}}))
                  return false;  // the protocol puts the ice back
                ice.StartRoutine(ice.InteractionAlcoholBurner());
                return true;
              }),
  };
  return table;
}

// Once melted the ice is hidden for the rest of the level, so it can no
// longer be touched and this runs at most once.
Routine Ice::InteractionAlcoholBurner() {
  object().transform().SetPosition(target_AlcoholBurner->transform().position());
  cue::Vibrate(world());
  effect_Fire->object().SetActive(false);
  effect_Steam->Play();
  cue::Play(world(), DataManager::audio_IceToWater);

  co_await Wait(kIceMeltSeconds);

  // Hiding our own object ends this routine after the current step, so the
  // whole step, the ending included, runs here.
  object().SetActive(false);
  water->SetActive(true);
  effect_Fire->object().SetActive(true);
  effect_Steam->Stop();
  cue::Stop(world(), DataManager::audio_IceToWater);
  // The hidden ice still goes back to its rest pose and the state to Start.
  EndInteraction();
}

}  // namespace tare
