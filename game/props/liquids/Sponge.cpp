/*
 * Runs a sponge that holds water as weight: it is squeezed into a glass, dried at a fan or on a
 * burner, or used to wipe up a puddle. A contact looks up its handler in the table, which starts a
 * routine that poses the sponge, waits, changes weights and effects, and calls EndInteraction.
 * Wiping differs, as its routine stops early and a tween's completion finishes the job. The wet
 * look is a material switch set again after each drying or squeeze from weight against minWeight,
 * so the weight has to change first. Squeezing is drawn by a tween that moves a number, which the
 * per-frame step copies to the mesh.
 */
#include "game/props/liquids/Sponge.h"

#include <string>

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "game/effects/Waterlogging.h"
#include "game/play/PourLocal.h"
#include "game/props/liquids/ElectricFan.h"
#include "game/props/liquids/Water.h"

namespace tare {

namespace {
constexpr int kSqueezeShape = 0;
constexpr int32_t kSqueezed = 100;
constexpr float kSqueezeSeconds = 0.3f;
// Longer than kSqueezeSeconds, so the squeeze tween has finished before the routine resets the
// shape; otherwise OnFrame would write the squeezed value back over it.
constexpr double kSqueezeWait = 1.0;
constexpr double kDrySqueezeWait = 0.35;
constexpr double kWetDryWait = 1.0;  // fan and burner, when the sponge held water
constexpr double kDryDryWait = 0.5;
constexpr double kWipeDelay = 0.1;
constexpr float kRubDistance = 1.f;
constexpr float kRubSeconds = 0.5f;
// An even count brings the sponge back to its starting z: from z = 2 the legs end at 3, 2, 3 and
// 2.
constexpr int kRubLoops = 4;  // there, back, there, back
}  // namespace

void Sponge::Declare(Fields& f) {
  Prop::Declare(f);
  f("weightReduce_Water", weightReduce_Water);
  f("target_Water", target_Water);
  f("water", water);
  f("effect_WaterDrip", effect_WaterDrip);
  f("weightReduce_ElectricFan", weightReduce_ElectricFan);
  f("target_ElectricFan", target_ElectricFan);
  f("electricFan", electricFan);
  f("weightReduce_AlcoholBurner", weightReduce_AlcoholBurner);
  f("target_AlcoholBurner", target_AlcoholBurner);
  f("effect_Steam", effect_Steam);
  f("weightAdd_Waterlogging", weightAdd_Waterlogging);
  f("target_Waterlogging", target_Waterlogging);
  f("waterlogging", waterlogging);
}

// Wet at the start exactly when it holds water.
void Sponge::OnFirstFrame() {
  Prop::OnFirstFrame();
  // Found before HumidityChange runs, because that call does nothing while the mesh reference is
  // empty.
  _skinnedMeshRenderer = object().GetInChildren<SkinnedMesh>();
  HumidityChange(weight > minWeight);
}

// Draws the squeeze while the tween runs. The flag also keeps the reset of the value to 0 off the
// mesh, so the sponge stays squeezed until InteractionWater clears the shape.
void Sponge::OnFrame() {
  if (!_isStartBlend) return;
  if (SkinnedMesh* mesh = _skinnedMeshRenderer.get())
    mesh->SetBlendShapeWeight(kSqueezeShape, static_cast<float>(_blendValue));
}

// Wet or dry with nothing between: a sponge that loses part of its water but stays above minWeight
// keeps the full wet look.
void Sponge::HumidityChange(bool isHumidity) {
  if (SkinnedMesh* mesh = _skinnedMeshRenderer.get())
    mesh->material.SetFloat(material::kHumidity, isHumidity ? 1.f : 0.f);
}

// The blend shape keeps the last value the per-frame step wrote; the squeeze
// value itself rests at 0, so the next squeeze starts from 0 again.
void Sponge::BlendShape(int32_t value) {
  // Lets OnFrame start copying. With a target of 100 the linear tween stands near 50 after 0.15 s.
  _isStartBlend = true;
  world()
      .tweens()
      .Int(
          object(), [this] { return _blendValue; }, [this](int32_t v) { _blendValue = v; }, value,
          kSqueezeSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this] {
        _isStartBlend = false;
        _blendValue = 0;
      });
}

const InteractionTable& Sponge::Interactions() const {
  using K = InteractionKind;
  // One table serves every sponge, so the handlers capture nothing and use the sponge passed in.
  // They return true even when authored fields are unset, since each routine checks its own and
  // ends the interaction itself.
  static const InteractionTable table = {
      On<Sponge>(DataManager::name_Water, K::Squeeze,
                 [](Sponge& s, Object&) {
                   s.StartRoutine(s.InteractionWater());
                   return true;
                 }),
      On<Sponge>(DataManager::name_ElectricFan, K::Dry,
                 [](Sponge& s, Object&) {
                   s.StartRoutine(s.InteractionElectricFan());
                   return true;
                 }),
      On<Sponge>(DataManager::name_AlcoholBurner, K::Dry,
                 [](Sponge& s, Object&) {
                   s.StartRoutine(s.InteractionAlcoholBurner());
                   return true;
                 }),
      On<Sponge>(DataManager::name_Waterlogging, K::Soak,
                 [](Sponge& s, Object&) {
                   s.StartRoutine(s.InteractionWaterlogging());
                   return true;
                 }),
  };
  return table;
}

// The weights change at once, at the start of the squeeze, and stay within
// both props' bounds.
Routine Sponge::InteractionWater() {
  // Checked before the sponge moves, because the code below follows these references without
  // testing them again.
  if (pour::ReportMissing(object(), "squeeze",
                          {{"target_Water", static_cast<bool>(target_Water)},
                           {"water", static_cast<bool>(water)},
                           {"effect_WaterDrip", static_cast<bool>(effect_WaterDrip)}})) {
    EndInteraction();
    co_return;
  }
  // Worked out once before either weight changes, so the sponge loses exactly what the glass
  // gains. At zero or less no weight moves and the sponge only holds its pose for 0.35 s.
  const int32_t a = WeightChangeValue(*water, weightReduce_Water);
  Transform& self = object().transform();
  const Transform& pose = target_Water->transform();
  self.SetPosition(pose.position());
  self.SetRotation(pose.rotation());

  if (a > 0) {
    BlendShape(kSqueezed);
    effect_WaterDrip->Play();
    cue::Play(world(), DataManager::audio_Sponge);
    WeightReduce(a);
    water->WeightAdd(a);
    water->SetLiquidHeight();
    co_await Wait(kSqueezeWait);
  } else {
    co_await Wait(kDrySqueezeWait);
  }

  // Both branches end here, so a dry squeeze also stops effects it never started. The drip is
  // looked up again because the reference may have emptied during the wait.
  if (ParticleEffect* drip = effect_WaterDrip.get()) drip->Stop();
  if (SkinnedMesh* mesh = _skinnedMeshRenderer.get()) mesh->SetBlendShapeWeight(kSqueezeShape, 0.f);
  cue::Stop(world(), DataManager::audio_Sponge);
  if (weight <= minWeight) HumidityChange(false);
  EndInteraction();
}

// Drying takes the whole amount while the sponge holds water (unclamped); no pulse.
Routine Sponge::InteractionElectricFan() {
  if (pour::ReportMissing(object(), "dry at the fan",
                          {{"target_ElectricFan", static_cast<bool>(target_ElectricFan)},
                           {"electricFan", static_cast<bool>(electricFan)}})) {
    EndInteraction();
    co_return;
  }
  // Taken before the wait to choose its length; the weight itself drops only afterwards.
  const bool wet = weight > minWeight;
  object().transform().SetPosition(target_ElectricFan->transform().position());
  electricFan->Play();

  co_await Wait(wet ? kWetDryWait : kDryDryWait);

  WeightReduce(weightReduce_ElectricFan);
  if (ElectricFan* fan = electricFan.get()) fan->Stop();
  if (weight <= minWeight) HumidityChange(false);
  EndInteraction();
}

// The burner's cue plays wet or dry; steam only when there is water to boil off.
Routine Sponge::InteractionAlcoholBurner() {
  if (pour::ReportMissing(object(), "dry on the burner",
                          {{"target_AlcoholBurner", static_cast<bool>(target_AlcoholBurner)},
                           {"effect_Steam", static_cast<bool>(effect_Steam)}})) {
    EndInteraction();
    co_return;
  }
  const bool wet = weight > minWeight;
  object().transform().SetPosition(target_AlcoholBurner->transform().position());
  cue::Vibrate(world());
  if (weight > minWeight) effect_Steam->Play();
  cue::Play(world(), DataManager::audio_AlcoholBurner);

  co_await Wait(wet ? kWetDryWait : kDryDryWait);

  if (ParticleEffect* steam = effect_Steam.get()) steam->Stop();
  cue::Stop(world(), DataManager::audio_AlcoholBurner);
  WeightReduce(weightReduce_AlcoholBurner);
  // Tested after the reduction, so a sponge still above its minimum stays wet.
  if (weight <= minWeight) HumidityChange(false);
  EndInteraction();
}

// The routine ends once the rubbing starts; the interaction ends with the
// rubbing's completion (2.1 s after the contact).
Routine Sponge::InteractionWaterlogging() {
  if (pour::ReportMissing(object(), "wipe the puddle",
                          {{"target_Waterlogging", static_cast<bool>(target_Waterlogging)},
                           {"waterlogging", static_cast<bool>(waterlogging)}})) {
    EndInteraction();
    co_return;
  }
  Transform& self = object().transform();
  const Transform& pose = target_Waterlogging->transform();
  self.SetPosition(pose.position());
  self.SetRotation(pose.rotation());

  co_await Wait(kWipeDelay);

  // If the puddle is gone after the delay, only hiding it is skipped: the rubbing and the weight
  // gain still follow.
  if (Waterlogging* puddle = waterlogging.get()) {
    puddle->Hide();
    // Wiped once, the puddle can never be touched again.
    if (BoxCollider* box = puddle->object().Get<BoxCollider>())
      box->SetEnabled(false);
    else
      LogError("'" + object().name + "': the puddle '" + puddle->object().name + "' has no box collider");
  }
  cue::Play(world(), DataManager::audio_RubWater);
  // The tween moves the sponge's own transform, so its completion can use this directly.
  world()
      .tweens()
      .MoveZ(self, self.position().z + kRubDistance, kRubSeconds)
      .SetEase(Ease::Linear)
      .SetLoops(kRubLoops, LoopType::Yoyo)
      .OnComplete([this] { WipeDone(); });
}

// Ends the interaction in place of the routine, which has already finished. The wet look is
// switched on without comparing weights.
void Sponge::WipeDone() {
  cue::Stop(world(), DataManager::audio_RubWater);
  WeightAdd(weightAdd_Waterlogging);
  HumidityChange(true);
  EndInteraction();
}

}  // namespace tare
