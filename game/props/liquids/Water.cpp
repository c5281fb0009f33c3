/*
 * Drives what a glass does when it is dropped on a partner: boil, wet a sponge, pour into another
 * vessel or set concrete. The touched name picks a table entry, whose handler starts a routine;
 * pours into the coconut halves and the other glasses go through the inherited PowerWater, while
 * the rest have their own timeline here. Those timelines check their links, move the glass, wait,
 * then settle weights and visuals and end the interaction as their last step. Paths that give up
 * early must end it as well. A coconut contact first copies the touched half's link into shared
 * fields, which the pour then reads.
 */
#include "game/props/liquids/Water.h"

#include <string>

#include "engine/tween/Tween.h"
#include "game/effects/WaterFlow.h"
#include "game/play/PourLocal.h"
#include "game/props/liquids/CocoHalf.h"
#include "game/props/liquids/ConcreteBlock.h"
#include "game/props/liquids/LiquidsLocal.h"
#include "game/props/liquids/Sponge.h"
#include "game/props/liquids/WaterMid.h"
#include "game/props/liquids/WaterSmall.h"

namespace tare {

namespace {
// Each tilt must finish before the wait of its own routine does, because the tilt's completion
// turns the stream on and the code after the wait turns it off. Here 0.2 s stays under both 1.0 s
// and 0.5 s, and the concrete's 0.5 s under its 1.0 s.
constexpr float kWaterTiltSeconds = 0.2f;
constexpr float kConcreteTiltSeconds = 0.5f;
constexpr double kBurnerSeconds = 1.0;
constexpr double kWaterPourSeconds = 1.0;
constexpr double kWaterEmptySeconds = 0.5;
constexpr double kConcreteSeconds = 1.0;
}  // namespace

// Binds members under strings equal to their own names. The two are independent: renaming a member
// does not rename its string.
void Water::Declare(Fields& f) {
  Prop::Declare(f);
  f("weightReduce_AlcoholBurner", weightReduce_AlcoholBurner);
  f("target_AlcoholBurner", target_AlcoholBurner);
  f("effect_Fire", effect_Fire);
  f("effect_Steam", effect_Steam);
  f("weightReduce_Sponge", weightReduce_Sponge);
  f("target_Sponge", target_Sponge);
  f("waterFlow", waterFlow);
  f("sponge", sponge);
  f("weightReduce_CocoHalfs", weightReduce_CocoHalfs);
  // This and the other singular coconut fields are overwritten by ChooseCocoHalf, so a value set
  // through here lasts only until the first accepted coconut contact.
  f("weightReduce_CocoHalf", weightReduce_CocoHalf);
  f("target_CocoHalfs", target_CocoHalfs);
  f("target_CocoHalf", target_CocoHalf);
  f("cocoHalfs", cocoHalfs);
  f("cocoHalf", cocoHalf);
  f("coconutJuiceFlows", coconutJuiceFlows);
  f("coconutJuiceFlow", coconutJuiceFlow);
  f("weightReduce_WaterMid", weightReduce_WaterMid);
  f("target_WaterMid", target_WaterMid);
  f("waterFlow_Mid", waterFlow_Mid);
  f("waterMid", waterMid);
  f("weightReduce_WaterSmall", weightReduce_WaterSmall);
  f("target_WaterSmall", target_WaterSmall);
  f("waterFlow_Small", waterFlow_Small);
  f("waterSmall", waterSmall);
  f("weightReduce_ConcreteGrey", weightReduce_ConcreteGrey);
  f("target_ConcreteGrey", target_ConcreteGrey);
  f("waterFlow_ConcreteGrey", waterFlow_ConcreteGrey);
  f("effect_Compound", effect_Compound);
  f("concreteGrey", concreteGrey);
  f("concreteBlock", concreteBlock);
}

// The receiver is always the prop of the link, never the object touched:
// the touched name only selects the link.
const InteractionTable& Water::Interactions() const {
  using K = InteractionKind;
  // Built once, on the first call, and shared by every glass. The handlers therefore capture
  // nothing and work on the glass passed to them.
  static const InteractionTable table = {
      On<Water>(DataManager::name_AlcoholBurner, K::Boil,
                [](Water& w, Object&) {
                  w.StartRoutine(w.InteractionAlcoholBurner());
                  return true;
                }),
      On<Water>(DataManager::name_Sponge, K::Soak,
                [](Water& w, Object&) {
                  w.StartRoutine(w.InteractionSponge());
                  return true;
                }),
      On<Water>(DataManager::name_CocoHalf, K::Pour,
                [](Water& w, Object& other) {
                  // Must run before the PowerWater call below, whose arguments are read from the
                  // fields it fills.
                  if (!w.ChooseCocoHalf(other)) {
                    // No routine has been started on this path, so nothing else would end the
                    // interaction.
                    w.EndInteraction();
                    return true;
                  }
                  w.StartRoutine(w.PowerWater(w.target_CocoHalf, w.coconutJuiceFlow, w.cocoHalf.get(),
                                              w.weightReduce_CocoHalf));
                  return true;
                }),
      On<Water>(DataManager::name_WaterMid, K::Pour,
                [](Water& w, Object&) {
                  w.StartRoutine(w.PowerWater(w.target_WaterMid, w.waterFlow_Mid, w.waterMid.get(),
                                              w.weightReduce_WaterMid));
                  return true;
                }),
      On<Water>(DataManager::name_WaterSmall, K::Pour,
                [](Water& w, Object&) {
                  w.StartRoutine(w.PowerWater(w.target_WaterSmall, w.waterFlow_Small, w.waterSmall.get(),
                                              w.weightReduce_WaterSmall));
                  return true;
                }),
      On<Water>(DataManager::name_ConcreteGrey, K::Pour,
                [](Water& w, Object&) {
                  w.StartRoutine(w.InteractionConcreteGrey());
                  return true;
                }),
  };
  return table;
}

// The chosen fields keep their values until the next such contact. A half
// whose id has no entry in all four arrays would index past them: refused.
bool Water::ChooseCocoHalf(const Object& other) {
  const Prop* half = other.Get<Prop>();
  if (!half) {
    LogError("'" + object().name + "': the touched CocoHalf carries no prop; the glass is put back");
    return false;
  }
  const int32_t i = half->id;
  const auto fits = [i](size_t n) { return i >= 0 && static_cast<size_t>(i) < n; };
  // All four arrays must cover the id. With lengths 3, 3, 3 and 2, id 1 passes but id 2 is
  // refused, since the last array ends at index 1.
  if (!fits(weightReduce_CocoHalfs.size()) || !fits(target_CocoHalfs.size()) || !fits(cocoHalfs.size()) ||
      !fits(coconutJuiceFlows.size())) {
    LogError("'" + object().name + "': no coconut link for CocoHalf id " + std::to_string(i) +
             " (weightReduce_CocoHalfs, target_CocoHalfs, cocoHalfs and coconutJuiceFlows need an entry);"
             " the glass is put back");
    return false;
  }
  const size_t at = static_cast<size_t>(i);
  // Copied only after every check has passed, so a refusal leaves the previous choice whole
  // instead of mixing the links of two halves.
  weightReduce_CocoHalf = weightReduce_CocoHalfs[at];
  target_CocoHalf = target_CocoHalfs[at];
  cocoHalf = cocoHalfs[at];
  coconutJuiceFlow = coconutJuiceFlows[at];
  return true;
}

// Not a coroutine itself: it hands back the shared boiling routine, which the table's handler
// starts.
Routine Water::InteractionAlcoholBurner() {
  return liquids::BoilOnBurner(*this,
                               {weightReduce_AlcoholBurner, target_AlcoholBurner, effect_Fire, effect_Steam});
}

// The pour's timeline, into the sponge: the sponge shows wet and only the
// glass's level is redrawn.
Routine Water::InteractionSponge() {
  if (pour::ReportMissing(object(), "pour into the sponge",
                          {{"target_Sponge", static_cast<bool>(target_Sponge)},
                           {"waterFlow", static_cast<bool>(waterFlow)},
                           {"sponge", static_cast<bool>(sponge)}})) {
    EndInteraction();
    co_return;
  }
  // Fixed once, before anything moves, so that the stream, the length of the wait, the glass's
  // loss and the sponge's gain all follow the same amount.
  const int32_t n = WeightChangeValue(*sponge, weightReduce_Sponge);
  pour::TiltLiquid(*this);

  Transform& self = object().transform();
  const Transform& pose = target_Sponge->transform();
  Tweens& tweens = world().tweens();
  tweens.Move(self, pose.position(), kWaterTiltSeconds).SetEase(Ease::Linear);
  // Move and rotation take equal time, so the end of the rotation also marks the arrival over the
  // sponge.
  tweens.Rotate(self, pose.rotation(), kWaterTiltSeconds).SetEase(Ease::Linear).OnComplete([this, n] {
    if (n <= 0) return;
    pour::SetShown(waterFlow.get(), true);
    cue::Play(world(), DataManager::audio_PourWater);
    cue::Vibrate(world());
    pour::SetLiquidLevel(*this, pour::kTiltedLevel);
  });

  // The wait counts from the start of the tilt: of 1.0 s, about 0.8 s is left for the stream. With
  // nothing to pour, the glass only tilts and is released after 0.5 s.
  co_await Wait(n > 0 ? kWaterPourSeconds : kWaterEmptySeconds);

  // Looked up again because the sponge may have gone during the wait; the glass then keeps its
  // weight.
  Sponge* receiver = sponge.get();
  if (n > 0 && receiver) {
    receiver->HumidityChange(true);
    WeightReduce(n);
    receiver->WeightAdd(n);
    SetLiquidHeight();
  }
  // Also runs when nothing was poured, so both outcomes leave by the same path.
  pour::SetShown(waterFlow.get(), false);
  cue::Stop(world(), DataManager::audio_PourWater);
  pour::ShowLiquid(*this, true);
  EndInteraction();
}

// The concrete sets whatever the glass held; only a glass above its minimum
// pours and loses weight (the whole amount, unclamped).
Routine Water::InteractionConcreteGrey() {
  if (pour::ReportMissing(object(), "pour over the concrete",
                          {{"target_ConcreteGrey", static_cast<bool>(target_ConcreteGrey)},
                           {"waterFlow_ConcreteGrey", static_cast<bool>(waterFlow_ConcreteGrey)},
                           {"effect_Compound", static_cast<bool>(effect_Compound)},
                           {"concreteGrey", static_cast<bool>(concreteGrey)},
                           {"concreteBlock", static_cast<bool>(concreteBlock)}})) {
    EndInteraction();
    co_return;
  }
  pour::TiltLiquid(*this);

  Transform& self = object().transform();
  const Transform& pose = target_ConcreteGrey->transform();
  Tweens& tweens = world().tweens();
  tweens.Move(self, pose.position(), kConcreteTiltSeconds).SetEase(Ease::Linear);
  tweens.Rotate(self, pose.rotation(), kConcreteTiltSeconds).SetEase(Ease::Linear).OnComplete([this] {
    // Reads the weight when the tilt completes, unlike the sponge pour, which carries an amount
    // worked out beforehand.
    if (weight <= minWeight) return;
    pour::SetShown(waterFlow_ConcreteGrey.get(), true);
    cue::Play(world(), DataManager::audio_PourWater);
    cue::Vibrate(world());
    pour::SetLiquidLevel(*this, pour::kTiltedLevel);
  });

  co_await Wait(kConcreteSeconds);

  if (weight > minWeight) {
    // With 5 above the minimum and 10 configured, 10 is passed on, not 5.
    WeightReduce(weightReduce_ConcreteGrey);
    SetLiquidHeight();
  }
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  cue::Play(world(), DataManager::audio_Compound);
  // No wait separates hiding the grey concrete from showing the block, so no frame falls between
  // the two.
  pour::SetShown(concreteGrey, false);
  pour::SetShown(concreteBlock.get(), true);

  pour::SetShown(waterFlow_ConcreteGrey.get(), false);
  cue::Stop(world(), DataManager::audio_PourWater);
  pour::ShowLiquid(*this, true);
  EndInteraction();
}

namespace liquids {

// The link is taken by value because the caller builds it as a temporary, which is gone by the
// time the routine resumes after its wait. The glass is only referenced, so it has to outlive the
// routine.
TARE_FREE_COROUTINE Routine BoilOnBurner(Prop& glass, BurnerLink link) {
  if (pour::ReportMissing(glass.object(), "boil",
                          {{"target_AlcoholBurner", static_cast<bool>(link.target)},
                           {"effect_Fire", static_cast<bool>(link.fire)},
                           {"effect_Steam", static_cast<bool>(link.steam)}})) {
    EndOf(glass);
    co_return;
  }
  // The level is redrawn only at the end, so it still tells whether the
  // glass held liquid before this boiling.
  glass.WeightReduce(link.weightReduce);
  // Placed at once, without a tween, so the whole second is spent on the burner. The rotation is
  // left as it was.
  glass.object().transform().SetPosition(link.target->transform().position());
  cue::Vibrate(glass.world());
  pour::SetShown(link.fire.get(), false);
  // A glass whose last water goes in this boiling still steams, as its drawn level is the old one.
  // One that arrived dry shows 0 and stays silent, yet stands there for the full second.
  if (pour::LiquidLevel(glass) > 0.f) {
    cue::Play(glass.world(), DataManager::audio_BoilWater);
    link.steam->Play();
  }

  co_await Wait(kBurnerSeconds);

  // Only now does the drawn level catch up with the weight taken off at the start.
  glass.SetLiquidHeight();
  pour::SetShown(link.fire.get(), true);
  if (ParticleEffect* steam = link.steam.get()) steam->Stop();
  cue::Stop(glass.world(), DataManager::audio_BoilWater);
  EndOf(glass);
}

}  // namespace liquids

}  // namespace tare
