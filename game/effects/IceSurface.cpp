#include "game/effects/IceSurface.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/effects/Waterlogging.h"

namespace tare {

namespace {
constexpr float kMeltSeconds = 1.f;
}  // namespace

// Content cannot author a component disabled, and the puddle must not exist
// before the melt. (Runs only while the ice is enabled, whatever order the
// two components were added in.)
void IceSurface::OnFirstFrame() {
  if (Waterlogging* puddle = object().Get<Waterlogging>()) puddle->SetEnabled(false);
}

void IceSurface::Change() {
  _material = object().Get<MeshRenderer>();
  MeshRenderer* r = _material.get();
  if (!r) {
    LogError("IceSurface '" + object().name + "': no MeshRenderer on the ice, nothing to melt");
    return;
  }
  _value = r->GetMaterial().GetFloat(material::kFreezeToLiquid);
  world()
      .tweens()
      .Float(
          object(), [this] { return _value; }, [this](float v) { _value = v; }, 1.f, kMeltSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this] { Melted(); });
  _isChange = true;
}

// The object becomes a puddle by name, so the sponge's dispatch finds it.
void IceSurface::Melted() {
  _isChange = false;
  if (MeshRenderer* r = _material.get()) r->GetMaterial().SetFloat(material::kFreezeToLiquid, _value);
  object().name = DataManager::name_Waterlogging;
  SetEnabled(false);
  if (Waterlogging* puddle = object().Get<Waterlogging>()) puddle->SetEnabled(true);
}

void IceSurface::OnFrame() {
  if (!_isChange) return;
  if (MeshRenderer* r = _material.get()) r->GetMaterial().SetFloat(material::kFreezeToLiquid, _value);
}

}  // namespace tare
