#include "game/props/fire_tools/Stick.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/props/fire_tools/BurnLocal.h"
#include "game/props/fire_tools/Wood.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr int32_t kIgniteWeight = 8;
constexpr int32_t kDrillWeight = 2;  // taken from the stick and from the wood
constexpr double kCatchSeconds = 1.0;  // lying across the burning wood
// The twirl: half a turn about the stick's own Z axis per swing, eight swings
// alternately there and back (1 s), ending where it started.
constexpr float kSwingDegrees = 180.f;
constexpr float kStickSwingSeconds = 0.125f;
constexpr int kSwings = 8;

void TakePose(Transform& t, const Object& target) {
  t.SetPosition(target.transform().position());
  t.SetRotation(target.transform().rotation());
}
}  // namespace

void Stick::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Fire", effect_Fire);
  f("isFire", isFire);
  f("target_WoodVertical", target_WoodVertical);
  f("target_WoodHorizontal", target_WoodHorizontal);
  f("wood", wood);
}

void Stick::DeclareState(Fields& f) {
  Prop::DeclareState(f);
  f("isFire", isFire);
}

const InteractionTable& Stick::Interactions() const {
  static const InteractionTable table = {
      On<Stick>(DataManager::name_Wood, InteractionKind::Drill,
                [](Stick& stick, Object&) {
                  if (interaction::Missing(stick, "InteractionWood",
                                           {{"wood", bool(stick.wood)},
                                            {"target_WoodVertical", bool(stick.target_WoodVertical)},
                                            {"target_WoodHorizontal", bool(stick.target_WoodHorizontal)}}))
                    return false;  // the protocol puts the stick back
                  stick.StartRoutine(stick.InteractionWood());
                  return true;
                }),
  };
  return table;
}

Routine Stick::InteractionWood() {
  if (isFire) {
    EndInteraction();
    co_return;
  }
  if (wood->isFire) {
    TakePose(object().transform(), *target_WoodHorizontal);
    co_await Wait(kCatchSeconds);
    StartRoutine(Ignite());  // goes back to its rest pose already burning
    EndInteraction();
    co_return;
  }
  Drill();  // the routine ends here; the twirl's completion finishes the move
}

// The swing turns about the stick's own Z axis from the upright pose, so the
// half turn is exact and the last swing lands on the starting orientation.
void Stick::Drill() {
  Transform& t = object().transform();
  TakePose(t, *target_WoodVertical);
  cue::Play(world(), DataManager::audio_DrillWood);
  const Quat upright = t.rotation();
  Transform* stick = &t;
  world()
      .tweens()
      .Float(
          object(), [] { return 0.f; },
          [stick, upright](float deg) {
            stick->SetRotation(upright * QuatAngleAxis(deg, Vec3(0.f, 0.f, 1.f)));
          },
          kSwingDegrees, kStickSwingSeconds)
      .SetEase(Ease::Linear)
      .SetLoops(kSwings, LoopType::Yoyo)
      .OnComplete([this] { Drilled(); });
}

// The wood's own reduction (in its Ignite) comes before the two of 2.
void Stick::Drilled() {
  if (Wood* w = wood.get()) w->StartRoutine(w->Ignite());
  WeightReduce(kDrillWeight);
  if (Wood* w = wood.get()) w->WeightReduce(kDrillWeight);
  cue::Stop(world(), DataManager::audio_DrillWood);
  EndInteraction();
}

// Runs alongside play: the game is not held while the stick burns.
Routine Stick::Ignite() {
  isFire = true;
  burn::SetFlame(effect_Fire.get(), true);
  WeightReduce(kIgniteWeight);
  cue::Play(world(), DataManager::audio_Ignite2);
  co_await Wait(kBurnSeconds);
  Extinguish();
  cue::Stop(world(), DataManager::audio_Ignite2);
}

void Stick::Extinguish() {
  isFire = false;
  burn::SetFlame(effect_Fire.get(), false);
  burn::Char(*this);
}

}  // namespace tare
