#pragma once
// The level set up anew out of sight. A tap on next, retry, replay or back
// waits 0.2 s before the game replaces the level; over that wait the play
// view and its panel whiten (the result cards stay over the cover), so the
// old level is swapped for the new one behind a full cover, which then
// clears (on the way to the menu the scenery's own cover takes over once it
// is up). Drawn only: the cover is an inactive full-screen image that only
// its lingering presentation draws; it takes no touch, and the game's
// timeline and every driver answer stay as they are.

#include "engine/scene/Scene.h"

namespace tare {

class CutCover : public Component {
  TARE_COMPONENT(CutCover)
  ObjRef cover;            // inactive, full screen, over the play panel
  float inSeconds = 0.2f;  // the tap's wait
  float outSeconds = 0.3f;
  float strength = 1.f;  // the cover's opacity at its height

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;
  // 0 to 1: how far the cover is up.
  float level() const { return _level; }

 private:
  float Next(float dt) const;
  float _level = 0.f;
};

}  // namespace tare
