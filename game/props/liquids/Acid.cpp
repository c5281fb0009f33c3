#include "game/props/liquids/Acid.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr float kPoseSeconds = 0.5f;  // the bottle's move and turn over the ore
constexpr float kFizzScale = 0.95f;   // the ore shrinks to this while the acid works
constexpr float kFizzSeconds = 1.f;
constexpr double kSwapSeconds = 1.6;  // from the contact to the treated ore
}  // namespace

void Acid::Declare(Fields& f) {
  Prop::Declare(f);
  f("target_GoldmineBefore", target_GoldmineBefore);
  f("acidFlow", acidFlow);
  f("effect_Compound", effect_Compound);
  f("effect_Steam", effect_Steam);
  f("goldmine_Before", goldmine_Before);
  f("goldmine_After", goldmine_After);
}

const InteractionTable& Acid::Interactions() const {
  static const InteractionTable table = {
      On<Acid>(DataManager::name_GoldmineBefore, InteractionKind::Dissolve,
               [](Acid& a, Object&) {
                 if (interaction::Missing(a, "InteractionGoldmineBefore",
                                          {{"target_GoldmineBefore", bool(a.target_GoldmineBefore)},
                                           {"acidFlow", bool(a.acidFlow)},
                                           {"effect_Compound", bool(a.effect_Compound)},
                                           {"effect_Steam", bool(a.effect_Steam)},
                                           {"goldmine_Before", bool(a.goldmine_Before)},
                                           {"goldmine_After", bool(a.goldmine_After)}}))
                   return false;  // the protocol puts the bottle back
                 a.StartRoutine(a.InteractionGoldmineBefore());
                 return true;
               }),
  };
  return table;
}

// Nothing is tested first: once treated, the hidden ore can no longer be
// touched, so this runs at most once per level.
Routine Acid::InteractionGoldmineBefore() {
  Transform& t = object().transform();
  const Transform& over = target_GoldmineBefore->transform();
  world().tweens().Move(t, over.position(), kPoseSeconds).SetEase(Ease::Linear);
  world().tweens().Rotate(t, over.rotation(), kPoseSeconds).SetEase(Ease::Linear).OnComplete([this] {
    if (WaterFlow* flow = acidFlow.get()) flow->object().SetActive(true);
    cue::Play(world(), DataManager::audio_Acid);
    cue::Vibrate(world());
    if (ParticleEffect* steam = effect_Steam.get()) steam->Play();
    if (Object* ore = goldmine_Before.get())
      world().tweens().Scale(ore->transform(), kFizzScale, kFizzSeconds).SetEase(Ease::Linear);
  });

  co_await Wait(kSwapSeconds);

  effect_Compound->Play();
  effect_Steam->Stop();
  cue::Play(world(), DataManager::audio_Compound);
  acidFlow->object().SetActive(false);
  cue::Stop(world(), DataManager::audio_Acid);
  // The ore keeps its shrunken scale while hidden.
  goldmine_Before->SetActive(false);
  goldmine_After->SetActive(true);
  EndInteraction();
}

}  // namespace tare
