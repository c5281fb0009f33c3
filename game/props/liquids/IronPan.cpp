#include "game/props/liquids/IronPan.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/play/CanvasWeight.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr float kBoilSeconds = 1.f;  // water sinks and the crust rises together
constexpr double kDrySeconds = 2.5;  // from the contact to the new weight
}  // namespace

void IronPan::Declare(Fields& f) {
  Prop::Declare(f);
  f("changeWeight", changeWeight);
  f("target_AlcoholBurner", target_AlcoholBurner);
  f("material_WaterIronPan", material_WaterIronPan);
  f("saltPile", saltPile);
  f("effect_Steam", effect_Steam);
  f("effect_Fire", effect_Fire);
  f("isEvaporation", isEvaporation);
}

void IronPan::DeclareState(Fields& f) {
  Prop::DeclareState(f);
  f("isEvaporation", isEvaporation);
}

// The tween only moves the number; the water's material follows it here.
void IronPan::OnFrame() {
  if (!_isEvaporation) return;
  if (MeshRenderer* water = material_WaterIronPan.get())
    water->GetMaterial().SetFloat(material::kLiquidHigh, _evaporationValue);
}

const InteractionTable& IronPan::Interactions() const {
  static const InteractionTable table = {
      On<IronPan>(DataManager::name_AlcoholBurner, InteractionKind::Boil,
                  [](IronPan& pan, Object&) {
                    if (interaction::Missing(pan, "InteractionAlcoholBurner",
                                             {{"target_AlcoholBurner", bool(pan.target_AlcoholBurner)},
                                              {"material_WaterIronPan", bool(pan.material_WaterIronPan)},
                                              {"saltPile", bool(pan.saltPile)},
                                              {"effect_Steam", bool(pan.effect_Steam)},
                                              {"effect_Fire", bool(pan.effect_Fire)}}))
                      return false;  // the protocol puts the pan back
                    pan.StartRoutine(pan.InteractionAlcoholBurner());
                    return true;
                  }),
  };
  return table;
}

// Boils the water off in 1 s; the pan weighs `changeWeight` from 2.5 s on.
// A pan already at that weight has nothing left to boil and goes back.
Routine IronPan::InteractionAlcoholBurner() {
  if (weight == changeWeight) {
    EndInteraction();
    co_return;
  }
  Transform& t = object().transform();
  t.SetPosition(target_AlcoholBurner->transform().position());
  cue::Vibrate(world());
  effect_Fire->Stop();
  effect_Steam->Play();

  _isEvaporation = true;
  _evaporationValue = material_WaterIronPan->GetMaterial().GetFloat(material::kLiquidHigh);
  world()
      .tweens()
      .Float(
          object(), [this] { return _evaporationValue; }, [this](float v) { _evaporationValue = v; }, 0.f,
          kBoilSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this] {
        _isEvaporation = false;
        if (MeshRenderer* water = material_WaterIronPan.get()) {
          water->object().SetActive(true);
          water->GetMaterial().SetFloat(material::kLiquidHigh, _evaporationValue);
        }
      });
  cue::Play(world(), DataManager::audio_SteamWater);

  // The crust's tween belongs to the crust's object: reach the pan weakly.
  Ref<IronPan> self(this);
  world()
      .tweens()
      .MoveLocalY(saltPile->transform(), 0.f, kBoilSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([self, &world = world()] {
        cue::Stop(world, DataManager::audio_SteamWater);
        IronPan* pan = self.get();
        if (!pan) return;
        if (ParticleEffect* fire = pan->effect_Fire.get()) fire->Play();
        if (ParticleEffect* steam = pan->effect_Steam.get()) steam->Stop();
      });

  co_await Wait(kDrySeconds);

  // Set directly, not through the weight operations: the dry pan's weight is
  // authored, and the salt it may have held before is lost with the water.
  weight = changeWeight;
  minWeight = changeWeight;
  // The badge reads " -" and the new weight, not the amount that boiled off.
  if (CanvasWeight* badge = canvasWeight.get())
    badge->ShowReduceWeightUI(changeWeight);
  else
    LogError("IronPan '" + object().Path() + "': no canvasWeight; the boiled-dry weight is not shown");
  isEvaporation = true;
  EndInteraction();
}

}  // namespace tare
