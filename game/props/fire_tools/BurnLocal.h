#pragma once
// What the stick and the wood share when they catch fire and go out: the
// flame's object is shown exactly while it burns, and a prop that has burnt
// keeps the charred look ("_is_burnning" = 1 on its own mesh renderer).

#include "engine/render/Render.h"
#include "game/core/DataManager.h"
#include "game/play/Prop.h"

namespace tare::burn {

// Shows and plays the flame, or stops and hides it. A prop without an
// authored flame burns unseen.
inline void SetFlame(ParticleEffect* flame, bool on) {
  if (!flame) return;
  if (on) {
    flame->object().SetActive(true);
    flame->Play();
  } else {
    flame->object().SetActive(false);
    flame->Stop();
  }
}

// The game only ever sets the charred look, never clears it.
inline void Char(Prop& prop) {
  if (MeshRenderer* r = prop.object().Get<MeshRenderer>())
    r->GetMaterial().SetFloat(material::kIsBurnning, 1.f);
}

}  // namespace tare::burn
