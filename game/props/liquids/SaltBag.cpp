#include "game/props/liquids/SaltBag.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/props/liquids/InteractionLocal.h"
#include "game/props/liquids/IronPan.h"

namespace tare {

namespace {
constexpr float kSaltBagPoseSeconds = 0.2f;       // the bag's move and turn over its target
constexpr float kPileStep = 0.05f;         // the pile's rise per pour
constexpr float kPileDelay = 0.1f;         // after the bag has turned
constexpr float kPileSecondsSalt = 0.7f;   // the rise while salt falls
constexpr float kPileSecondsEmpty = 0.1f;  // the rise with an empty bag
constexpr double kPanPourSeconds = 0.8;    // from the contact to the end over the pan

// Moves and turns the bag to the target's pose; returns the turn, whose
// completion is the interaction's next step.
Tween& PoseTo(World& world, Transform& bag, const Transform& target) {
  world.tweens().Move(bag, target.position(), kSaltBagPoseSeconds).SetEase(Ease::Linear);
  return world.tweens().Rotate(bag, target.rotation(), kSaltBagPoseSeconds).SetEase(Ease::Linear);
}
}  // namespace

void SaltBag::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Salt", effect_Salt);
  f("weightReduce_SaltPile", weightReduce_SaltPile);
  f("target_SaltPile", target_SaltPile);
  f("saltPile", saltPile);
  f("weightReduce_ironPan", weightReduce_ironPan);
  f("target_IronPan", target_IronPan);
  f("ironPan", ironPan);
}

const InteractionTable& SaltBag::Interactions() const {
  using K = InteractionKind;
  static const InteractionTable table = {
      On<SaltBag>(DataManager::name_SaltPile, K::Salt,
                  [](SaltBag& bag, Object&) {
                    if (interaction::Missing(bag, "InteractionSaltPile",
                                             {{"effect_Salt", bool(bag.effect_Salt)},
                                              {"target_SaltPile", bool(bag.target_SaltPile)},
                                              {"saltPile", bool(bag.saltPile)}}))
                      return false;  // the protocol puts the bag back
                    bag.InteractionSaltPile();
                    return true;
                  }),
      On<SaltBag>(DataManager::name_IronPan, K::Salt,
                  [](SaltBag& bag, Object&) {
                    if (interaction::Missing(bag, "InteractionIronPan",
                                             {{"effect_Salt", bool(bag.effect_Salt)},
                                              {"target_IronPan", bool(bag.target_IronPan)},
                                              {"ironPan", bool(bag.ironPan)}}))
                      return false;
                    bag.StartRoutine(bag.InteractionIronPan());
                    return true;
                  }),
  };
  return table;
}

// The pile rises by the same step whether or not the bag held salt: only the
// time it takes differs. The salt that leaves the bag goes into no weight.
void SaltBag::InteractionSaltPile() {
  // Worked out at the contact: a pile authored above the top comes down to it.
  const float h = std::min(saltPile->transform().position().y + kPileStep, kPileTop);
  PoseTo(world(), object().transform(), target_SaltPile->transform()).OnComplete([this, h] {
    float d = kPileSecondsEmpty;
    if (weight > minWeight) {
      effect_Salt->Play();
      cue::Play(world(), DataManager::audio_Salt);
      cue::Vibrate(world());
      WeightReduce(weightReduce_SaltPile);
      d = kPileSecondsSalt;
    }
    // The pile's tween belongs to the pile: reach the bag weakly.
    Object* pile = saltPile.get();
    if (!pile) {
      PileRisen();
      return;
    }
    Ref<SaltBag> self(this);
    world()
        .tweens()
        .MoveY(pile->transform(), h, d)
        .SetEase(Ease::Linear)
        .SetDelay(kPileDelay)
        .OnComplete([self] {
          if (SaltBag* bag = self.get()) bag->PileRisen();
        });
  });
}

void SaltBag::PileRisen() {
  if (ParticleEffect* salt = effect_Salt.get()) salt->Stop();
  cue::Stop(world(), DataManager::audio_Salt);
  EndInteraction();
}

// Only a pan whose water has boiled away takes salt; before that the bag goes
// straight back. Bag and pan each test only their own bound.
Routine SaltBag::InteractionIronPan() {
  if (!ironPan->isEvaporation) {
    EndInteraction();
    co_return;
  }
  PoseTo(world(), object().transform(), target_IronPan->transform()).OnComplete([this] {
    if (weight <= minWeight) return;
    effect_Salt->Play();
    cue::Play(world(), DataManager::audio_Salt);
    cue::Vibrate(world());
    WeightReduce(weightReduce_ironPan);
    if (IronPan* pan = ironPan.get()) pan->WeightAdd(weightReduce_ironPan);
  });

  co_await Wait(kPanPourSeconds);

  effect_Salt->Stop();
  cue::Stop(world(), DataManager::audio_Salt);
  EndInteraction();
}

}  // namespace tare
