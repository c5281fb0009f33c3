#pragma once
// Small steps shared by the pour routine and the liquid props: the liquid
// level and the visibility of effect objects (cues and pulses: Cues.h).
// Every helper tolerates what is absent (no liquid renderer, an unset
// reference) so that a half-authored prop degrades instead of crashing.

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "game/core/DataManager.h"
#include "game/feedback/Cues.h"
#include "game/play/Prop.h"

namespace tare::pour {

// The level a container's liquid is drawn at while it is tilted.
inline constexpr float kTiltedLevel = 0.43f;

// The prop's liquid level as its material holds it; 0 without a liquid renderer.
inline float LiquidLevel(const Prop& p) {
  const MeshRenderer* r = p.liquidMaterial.get();
  return r ? r->material.GetFloat(material::kLiquidHigh) : 0.f;
}
inline void SetLiquidLevel(Prop& p, float level) {
  if (MeshRenderer* r = p.liquidMaterial.get()) r->GetMaterial().SetFloat(material::kLiquidHigh, level);
}
inline void ShowLiquid(Prop& p, bool shown) {
  if (MeshRenderer* r = p.liquidMaterial.get()) r->object().SetActive(shown);
}

// Shows or hides the object that carries the component (no-op when unset).
inline void SetShown(const Component* c, bool shown) {
  if (c) c->object().SetActive(shown);
}
inline void SetShown(const ObjRef& o, bool shown) {
  if (Object* obj = o.get()) obj->SetActive(shown);
}

// The first step of every tilt: a container that holds liquid draws it at the
// tilted level; an empty one hides its liquid object until the pour ends.
inline void TiltLiquid(Prop& p) {
  if (LiquidLevel(p) != 0.f)
    SetLiquidLevel(p, kTiltedLevel);
  else
    ShowLiquid(p, false);
}

// Logs the first unset reference the action needs and returns true; false
// when all are set. `refs` pairs each field's name with whether it is set.
inline bool ReportMissing(const Object& who, const char* action,
                          std::initializer_list<std::pair<const char*, bool>> refs) {
  for (const auto& [name, set] : refs) {
    if (set) continue;
    LogError("'" + who.name + "' " + action + ": field '" + name + "' is not set; the prop is put back");
    return true;
  }
  return false;
}

}  // namespace tare::pour
