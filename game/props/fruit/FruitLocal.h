#pragma once
// Helpers shared by the knife and the fruit: the check that a result-object
// array has no unset entry, showing the pieces, and the cut as started from
// the fruit's side.

#include <vector>

#include "engine/render/Render.h"
#include "game/core/DataManager.h"
#include "game/play/Prop.h"
#include "game/props/fruit/Knife.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare::fruit {

inline bool AllSet(const std::vector<ObjRef>& objects) {
  for (const ObjRef& o : objects)
    if (!o) return false;
  return true;
}

inline void Show(const std::vector<ObjRef>& objects) {
  for (const ObjRef& o : objects)
    if (Object* obj = o.get()) obj->SetActive(true);
}

// The same cut started by the fruit: the knife saws at its current pose
// target; then the fruit's burst (and "Compound" when `compoundCue`), a pulse,
// knife and fruit hidden, the fruit's pieces shown, the fruit put back. With a
// partner missing it logs and puts the fruit back instead.
inline void CutByKnife(Prop& fruit, const Ref<Knife>& knife, const Ref<ParticleEffect>& effect,
                       const std::vector<ObjRef>& pieces, const char* piecesField, bool compoundCue) {
  const Knife* k = knife.get();
  if (interaction::Missing(fruit, "InteractionKnife",
                           {{"knife", k != nullptr},
                            {"knife.animaTarget", k && k->animaTarget},
                            {"effect_Compound", bool(effect)},
                            {piecesField, AllSet(pieces)}})) {
    fruit.PutDown();
    fruit.isCanMove = true;
    return;
  }
  // The animation belongs to the knife: reach the fruit and its partners weakly.
  Ref<Prop> self(&fruit);
  knife->KnifeAnima([self, knife, effect, pieces, compoundCue, &world = fruit.world()] {
    if (ParticleEffect* burst = effect.get()) burst->Play();
    if (compoundCue) cue::Play(world, DataManager::audio_Compound);
    cue::Vibrate(world);
    if (Knife* k = knife.get()) k->object().SetActive(false);
    Prop* f = self.get();
    if (f) f->object().SetActive(false);
    Show(pieces);
    if (!f) return;
    f->PutDown();
    f->isCanMove = true;
  });
}

}  // namespace tare::fruit
