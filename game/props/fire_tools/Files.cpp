#include "game/props/fire_tools/Files.h"

#include "game/core/DataManager.h"
#include "game/props/fire_tools/BaseballBat.h"
#include "game/props/fire_tools/Plank.h"
#include "game/props/fire_tools/WorkLocal.h"

namespace tare {

namespace {
// At the pose's origin, unturned, stroking 3.5 along the plank.
const work::Stroke kOnPlank{Vec3(0.f), Vec3(0.f), 0, 3.5f};
}  // namespace

void Files::Declare(Fields& f) {
  Prop::Declare(f);
  f("target_Plank", target_Plank);
  f("effect_Compound", effect_Compound);
  f("plank", plank);
  f("baseballBat", baseballBat);
}

const InteractionTable& Files::Interactions() const {
  static const InteractionTable table = {
      On<Files>(DataManager::name_Plank, InteractionKind::File,
                [](Files& file, Object&) {
                  if (interaction::Missing(file, "InteractionPlank",
                                           {{"target_Plank", bool(file.target_Plank)},
                                            {"effect_Compound", bool(file.effect_Compound)},
                                            {"plank", bool(file.plank)},
                                            {"baseballBat", bool(file.baseballBat)}}))
                    return false;  // the protocol puts the file back
                  file.InteractionPlank();
                  return true;
                }),
  };
  return table;
}

void Files::InteractionPlank() {
  work::Work(*this, *target_Plank, kOnPlank, DataManager::audio_MakeBaseballBat, [this] { PlankFiled(); });
}

// The partners were all set at the contact; they are read weakly here, since
// they could have gone in the second the file worked.
void Files::PlankFiled() {
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  cue::Play(world(), DataManager::audio_Compound);
  cue::Stop(world(), DataManager::audio_MakeBaseballBat);
  if (Plank* p = plank.get()) p->object().SetActive(false);
  if (BaseballBat* bat = baseballBat.get()) bat->object().SetActive(true);
  EndInteraction();
}

}  // namespace tare
