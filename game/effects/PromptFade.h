#pragma once
// One message at a time: the tap-to-start prompt gives way while the ghost
// hand shows a move and while a prop is held, so it never prints across the
// hand or the held prop, and it comes back once they are done. Drawn only:
// the prompt keeps its text and colour and the overlay takes touches as the
// game sets it; only the prompt's presentation's opacity eases. While the
// hidden overlay is drawn fading out (ShowFade, which runs first) the prompt
// keeps the opacity it had.
//
// A press that the overlay takes (one that picks no prop: under the overlay
// after a replay or a next level the first touch only releases play) makes
// the prompt pulse once, drawn larger and back, so the player sees that the
// touch was the tap that starts the level.

#include "engine/scene/Scene.h"
#include "game/ui/GhostHand.h"

namespace tare {

class PromptFade : public Component {
  TARE_COMPONENT(PromptFade)
  ObjRef prompt;  // the overlay's text
  Ref<GhostHand> hand;
  float fadeSeconds = 0.25f;
  float pulseSeconds = 0.35f;
  float pulseScale = 1.2f;  // drawn size at the pulse's height

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;
  // Whether the prompt is asked to give way now.
  bool yielding() const { return _yielding; }

 private:
  bool Yielding() const;
  void Pulse(Object& shown);
  float _level = 1.f;  // 1: shown, 0: gone; eased on the way
  bool _yielding = false;
  float _pulse = -1.f;  // seconds into the pulse; below 0: none
};

}  // namespace tare
