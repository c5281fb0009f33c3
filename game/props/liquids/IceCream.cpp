#include "game/props/liquids/IceCream.h"

#include <cstdint>

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr int kIceCreamMeltShape = 0;  // blend shape: 0 whole, 100 fully shrunk
constexpr float kFullyShrunk = 100.f;
constexpr float kSnapFrom = 90.f;  // a step reaching this goes all the way
constexpr float kShrinkSeconds = 0.5f;
constexpr double kIceCreamMeltSeconds = 1.0;  // from the contact to the weight loss
}  // namespace

void IceCream::Declare(Fields& f) {
  Prop::Declare(f);
  f("weightReduce_AlcoholBurner", weightReduce_AlcoholBurner);
  f("target_AlcoholBurner", target_AlcoholBurner);
}

// The steps are counted once, from the authored weight: later weight changes
// do not change the share each step shrinks by.
void IceCream::OnFirstFrame() {
  Prop::OnFirstFrame();
  _skinnedMeshRenderer = object().Get<SkinnedMesh>();
  if (!_skinnedMeshRenderer)
    LogError("IceCream '" + object().Path() + "': no SkinnedMesh on its object; it cannot melt");
  // Truncating toward zero, in 64 bits so extreme authored values cannot overflow.
  const int64_t above = int64_t{weight} - int64_t{minWeight};
  _shrinkNum = weightReduce_AlcoholBurner == 0 ? 0 : static_cast<int32_t>(above / weightReduce_AlcoholBurner);
}

void IceCream::OnFrame() {
  if (!_isShrink) return;
  if (SkinnedMesh* mesh = _skinnedMeshRenderer.get()) mesh->SetBlendShapeWeight(kIceCreamMeltShape, _shrinkValue);
}

const InteractionTable& IceCream::Interactions() const {
  static const InteractionTable table = {
      On<IceCream>(DataManager::name_AlcoholBurner, InteractionKind::Melt,
                   [](IceCream& c, Object&) {
                     if (interaction::Missing(
                             c, "InteractionSaltPile",
                             {{"target_AlcoholBurner", bool(c.target_AlcoholBurner)},
                              {"a SkinnedMesh on its object", bool(c._skinnedMeshRenderer)}}))
                       return false;  // the protocol puts the ice cream back
                     c.StartRoutine(c.InteractionSaltPile());
                     return true;
                   }),
  };
  return table;
}

// No pulse and no particles here: the cue and the shrinking body carry it.
Routine IceCream::InteractionSaltPile() {
  cue::Play(world(), DataManager::audio_AlcoholBurner);
  object().transform().SetPosition(target_AlcoholBurner->transform().position());
  BodyShrink();

  co_await Wait(kIceCreamMeltSeconds);

  cue::Stop(world(), DataManager::audio_AlcoholBurner);
  WeightReduce(weightReduce_AlcoholBurner);
  EndInteraction();
}

// One equal share per step; with no steps, or once a step would reach 90 or
// more, the body goes straight to fully shrunk (and stays there).
void IceCream::BodyShrink() {
  _shrinkValue = _skinnedMeshRenderer->GetBlendShapeWeight(kIceCreamMeltShape);
  _isShrink = true;
  float target = kFullyShrunk;
  if (_shrinkNum != 0) target = _shrinkValue + kFullyShrunk / static_cast<float>(_shrinkNum);
  if (_shrinkNum == 0 || target >= kSnapFrom) target = kFullyShrunk;
  world()
      .tweens()
      .Float(
          object(), [this] { return _shrinkValue; }, [this](float v) { _shrinkValue = v; }, target,
          kShrinkSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this] {
        _isShrink = false;
        if (SkinnedMesh* mesh = _skinnedMeshRenderer.get())
          mesh->SetBlendShapeWeight(kIceCreamMeltShape, _shrinkValue);
      });
}

}  // namespace tare
