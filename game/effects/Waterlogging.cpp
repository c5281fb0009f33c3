/*
 * Fades a puddle by tweening a member value that the frame step copies into the material. Until a
 * fade has begun, the frame step leaves the material alone.
 */
#include "game/effects/Waterlogging.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"

namespace tare {

namespace {
constexpr float kFadeSeconds = 2.f;
}  // namespace

void Waterlogging::OnFirstFrame() {
  MeshRenderer* r = object().Get<MeshRenderer>();
  // A wetness already present is kept, even 0.
  if (!r || r->GetMaterial().floats.count(material::kIsWet)) return;
  r->GetMaterial().SetFloat(material::kIsWet, 1.f);
}

void Waterlogging::Hide() {
  _material = object().Get<MeshRenderer>();
  MeshRenderer* r = _material.get();
  if (!r) {
    LogError("Waterlogging '" + object().name + "': no MeshRenderer on the puddle, nothing to fade");
    return;
  }
  // Read before the tween starts, so the first value written back matches what is on screen and
  // the puddle does not jump.
  _hideValue = r->GetMaterial().GetFloat(material::kIsWet);
  world()
      .tweens()
      .Float(
          object(), [this] { return _hideValue; }, [this](float v) { _hideValue = v; }, 0.f, kFadeSeconds)
      .SetEase(Ease::Linear);
  _isStartHide = true;
}

// Keeps writing after the fade: a wiped puddle stays at 0.
void Waterlogging::OnFrame() {
  if (!_isStartHide) return;
  if (MeshRenderer* r = _material.get()) r->GetMaterial().SetFloat(material::kIsWet, _hideValue);
}

}  // namespace tare
