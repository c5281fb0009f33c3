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

bool Files::Interact(Object& other) {
  if (other.name != DataManager::name_Plank) return false;
  if (interaction::Missing(*this, "InteractionPlank",
                           {{"target_Plank", bool(target_Plank)},
                            {"effect_Compound", bool(effect_Compound)},
                            {"plank", bool(plank)},
                            {"baseballBat", bool(baseballBat)}}))
    return false;  // the protocol puts the file back
  InteractionPlank();
  return true;
}

void Files::InteractionPlank() {
  work::Work(*this, *target_Plank, kOnPlank, DataManager::audio_MakeBaseballBat, [this] { PlankFiled(); });
}

// The partners were all set at the contact; they are read weakly here, since
// they could have gone in the second the file worked.
void Files::PlankFiled() {
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  interaction::PlayCue(DataManager::audio_Compound);
  interaction::StopCue(DataManager::audio_MakeBaseballBat);
  if (Plank* p = plank.get()) p->object().SetActive(false);
  if (BaseballBat* bat = baseballBat.get()) bat->object().SetActive(true);
  EndInteraction();
}

}  // namespace tare
