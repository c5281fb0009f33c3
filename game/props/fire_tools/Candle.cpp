#include "game/props/fire_tools/Candle.h"

#include "engine/tween/Tween.h"

namespace tare {

namespace {
constexpr int kMeltShape = 0;           // the blend shape that melts the wax
constexpr float kMelted = 100.f;
constexpr float kSnapToMelted = 90.f;   // a step that reaches this far finishes the melt
constexpr float kCandleMeltSeconds = 0.5f;
// The flame's local height over the melt: 2.06 whole, 1.26 melted. The slope
// is (1.26 - 2.06) / 100 as single precision computes it.
constexpr float kFlameWhole = 2.06f;
constexpr float kFlamePerMelt = -0.007999999f;
}  // namespace

void Candle::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Fire", effect_Fire);
  f("weightReduce_Flamethrower", weightReduce_Flamethrower);
}

// The step is 100 over the number of lightings the weight span allows, both
// divisions integer; a span of no whole lighting (or a zero reduction) gives
// a step of 0: the candle lights but never melts. Done in 64 bits so that no
// authored extreme overflows.
void Candle::OnFirstFrame() {
  Prop::OnFirstFrame();
  _skinnedMeshRenderer = object().Get<SkinnedMesh>();
  const int64_t span = int64_t{weight} - int64_t{minWeight};
  const int64_t count = weightReduce_Flamethrower == 0 ? 0 : span / weightReduce_Flamethrower;
  _shrinkValue = count == 0 ? 0.f : static_cast<float>(100 / count);
}

// The tween moves only the number; the mesh follows it here.
void Candle::OnFrame() {
  if (!_isShrink) return;
  if (SkinnedMesh* mesh = _skinnedMeshRenderer.get()) mesh->SetBlendShapeWeight(kMeltShape, _valueShrink);
}

void Candle::Shrink() {
  SkinnedMesh* mesh = _skinnedMeshRenderer.get();
  if (!mesh) {
    LogError("Candle '" + object().Path() + "': no SkinnedMesh on the candle; it cannot melt");
    return;
  }
  _valueShrink = mesh->GetBlendShapeWeight(kMeltShape);
  float target = _valueShrink + _shrinkValue;
  if (target >= kSnapToMelted) target = kMelted;
  _isShrink = true;
  world()
      .tweens()
      .Float(object(), [this] { return _valueShrink; }, [this](float v) { _valueShrink = v; }, target,
             kCandleMeltSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this, target] {
        _isShrink = false;
        if (SkinnedMesh* m = _skinnedMeshRenderer.get()) m->SetBlendShapeWeight(kMeltShape, target);
        FirePos();
      });
}

// Only the height follows the melt; the flame keeps its authored x and z.
void Candle::FirePos() {
  ParticleEffect* fire = effect_Fire.get();
  SkinnedMesh* mesh = _skinnedMeshRenderer.get();
  if (!fire || !mesh) return;
  Transform& t = fire->object().transform();
  Vec3 p = t.localPosition();
  p.y = kFlameWhole + mesh->GetBlendShapeWeight(kMeltShape) * kFlamePerMelt;
  t.SetLocalPosition(p);
}

void Candle::Ignition() {
  if (_isFire) return;
  _isFire = true;
  if (ParticleEffect* fire = effect_Fire.get()) fire->Play();
}

void Candle::Extinguish() {
  if (!_isFire) return;
  _isFire = false;
  if (ParticleEffect* fire = effect_Fire.get()) fire->Stop();
}

}  // namespace tare
