#include "game/props/fire_tools/FruitKnife.h"

#include <algorithm>

#include "game/core/DataManager.h"
#include "game/props/fire_tools/KnifeStone.h"
#include "game/props/fire_tools/Wood_Entirety.h"
#include "game/props/fire_tools/WorkLocal.h"

namespace tare {

namespace {
// On the stone's face, the edge turned to the stone, stroking along its local Z.
const work::Stroke kOnStone{Vec3(0.7f, 0.5f, 0.5f), Vec3(0.f, 180.f, 0.f), 2, -0.5f};
constexpr float kBladeStep = 0.5f;   // blade length ground off per grinding
constexpr double kFitSeconds = 1.0;  // from the contact to the fitted hilt
}  // namespace

void FruitKnife::Declare(Fields& f) {
  Prop::Declare(f);
  f("blade", blade);
  f("hilt", hilt);
  f("weightReduce_knifeStone", weightReduce_knifeStone);
  f("knifeStone", knifeStone);
  f("effect_fix", effect_fix);
  f("wood_Entirety", wood_Entirety);
}

const InteractionTable& FruitKnife::Interactions() const {
  using K = InteractionKind;
  static const InteractionTable table = {
      On<FruitKnife>(DataManager::name_KnifeStone, K::Grind,
                     [](FruitKnife& knife, Object&) {
                       if (interaction::Missing(
                               knife, "InteractionKnifeStone",
                               {{"knifeStone", bool(knife.knifeStone)}, {"blade", bool(knife.blade)}}))
                         return false;  // the protocol puts the knife back
                       knife.InteractionKnifeStone();
                       return true;
                     }),
      On<FruitKnife>(DataManager::name_WoodEntirety, K::Fit,
                     [](FruitKnife& knife, Object&) {
                       if (interaction::Missing(knife, "InteractionWoodEntirety",
                                                {{"effect_fix", bool(knife.effect_fix)},
                                                 {"wood_Entirety", bool(knife.wood_Entirety)},
                                                 {"hilt", bool(knife.hilt)}}))
                         return false;
                       knife.StartRoutine(knife.InteractionWoodEntirety());
                       return true;
                     }),
  };
  return table;
}

// A blade already at its floor and a knife at its minimum weight still make
// the whole motion and sound; only the outcome changes nothing.
void FruitKnife::InteractionKnifeStone() {
  work::Work(*this, knifeStone->object(), kOnStone, DataManager::audio_GrindKnife, [this] { Ground(); });
}

void FruitKnife::Ground() {
  BladeShrink();
  WeightReduce(weightReduce_knifeStone);
  cue::Stop(world(), DataManager::audio_GrindKnife);
  EndInteraction();
}

void FruitKnife::BladeShrink() {
  Object* b = blade.get();
  if (!b) return;
  Vec3 s = b->transform().localScale();
  s.z = std::max(s.z - kBladeStep, kBladeFloor);
  b->transform().SetLocalScale(s);
}

// Neither the knife nor the wood moves. The whole 40 is added whenever the
// knife is below its maximum, and a hilt already shown is not tested for: the
// wood is hidden after the first fitting, so the pairing does not recur.
Routine FruitKnife::InteractionWoodEntirety() {
  effect_fix->Play();
  cue::Play(world(), DataManager::audio_Fix);

  co_await Wait(kFitSeconds);

  if (ParticleEffect* fix = effect_fix.get()) fix->Stop();
  WeightAdd(kHiltWeight);
  cue::Stop(world(), DataManager::audio_Fix);
  if (Wood_Entirety* wood = wood_Entirety.get()) wood->object().SetActive(false);
  if (Object* h = hilt.get()) h->SetActive(true);
  EndInteraction();
}

}  // namespace tare
