#include "game/effects/WaterFlow.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"

namespace tare {

namespace {
constexpr float kGrowSeconds = 0.3f;
}  // namespace

void WaterFlow::Declare(Fields& f) {
  Component::Declare(f);
  f("height", height);
}

// Tweens keep running while their object is hidden, so the growth of an
// earlier showing is dropped first: each showing grows from 0 on its own.
void WaterFlow::OnEnable() {
  Tweens& tweens = world().tweens();
  if (_growTween) tweens.Kill(_growTween);
  _currentHeight = 0.f;
  _material = object().Get<MeshRenderer>();
  if (MeshRenderer* r = _material.get()) r->GetMaterial().SetFloat(material::kHigh, 0.f);
  _growTween = tweens
                   .Float(
                       object(), [this] { return _currentHeight; }, [this](float v) { _currentHeight = v; },
                       height, kGrowSeconds)
                   .id();
}

void WaterFlow::OnFrame() {
  if (MeshRenderer* r = _material.get()) r->GetMaterial().SetFloat(material::kHigh, _currentHeight);
}

}  // namespace tare
