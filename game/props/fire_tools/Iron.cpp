#include "game/props/fire_tools/Iron.h"

#include "game/core/DataManager.h"
#include "game/props/fire_tools/FruitKnife.h"
#include "game/props/fire_tools/KnifeStone.h"
#include "game/props/fire_tools/WorkLocal.h"

namespace tare {

namespace {
// On the stone's face, unturned, stroking along its local Z.
const work::Stroke kIronOnStone{Vec3(0.f, 0.4f, 0.5f), Vec3(0.f), 2, -0.5f};
}  // namespace

void Iron::Declare(Fields& f) {
  Prop::Declare(f);
  f("knifeStone", knifeStone);
  f("fruitKnife", fruitKnife);
  f("effect_Compound", effect_Compound);
}

const InteractionTable& Iron::Interactions() const {
  static const InteractionTable table = {
      On<Iron>(DataManager::name_KnifeStone, InteractionKind::Grind,
               [](Iron& iron, Object&) {
                 if (interaction::Missing(iron, "InteractionKnifeStone",
                                          {{"knifeStone", bool(iron.knifeStone)},
                                           {"fruitKnife", bool(iron.fruitKnife)},
                                           {"effect_Compound", bool(iron.effect_Compound)}}))
                   return false;  // the protocol puts the iron back
                 iron.InteractionKnifeStone();
                 return true;
               }),
  };
  return table;
}

void Iron::InteractionKnifeStone() {
  work::Work(*this, knifeStone->object(), kIronOnStone, DataManager::audio_GrindKnife, [this] { Ground(); });
}

// The iron and the knife swap in the same step. The hidden iron still goes
// back to its rest pose and the state to Start.
void Iron::Ground() {
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  cue::Play(world(), DataManager::audio_Compound);
  object().SetActive(false);
  if (FruitKnife* knife = fruitKnife.get()) knife->object().SetActive(true);
  cue::Stop(world(), DataManager::audio_GrindKnife);
  EndInteraction();
}

}  // namespace tare
