#pragma once
// Decides whether a total ends the level and plays the win and fail endings.

#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "game/core/Singleton.h"

namespace tare {

class OverManager : public Singleton<OverManager> {
  TARE_COMPONENT(OverManager)
  ObjRef electronicScale_Broken;
  Ref<ParticleEffect> effect_Blast;
  Ref<ParticleEffect> effect_Win;

  void Declare(Fields& f) override;
  bool IsOver(int32_t allWeight) const;
  // The win routine; the caller runs it (the scale runs it as its own).
  Routine Win();
  // Starts the fail routine with a final wait of 1 s, run by this manager.
  void Fail();

 private:
  Routine Fail(float time);
};

}  // namespace tare
