#pragma once
// The keyboard's focus, drawn: a bright ring with a dark edge (it reads on
// the light panels and on the table alike) around the item in focus, a
// prop's or the scale's box on screen or a button's rect (a button that
// covers the screen, the tap-to-start overlay, is ringed around its label).
// Drawn only: the ring takes no touch.
//
// Content: a screen-space UI element directly under the screen canvas, last
// among its siblings so it is drawn over the panels.

#include "engine/ui/UI.h"
#include "game/access/KeyboardPlay.h"

namespace tare {

class FocusRing : public Component {
  TARE_COMPONENT(FocusRing)
  Ref<KeyboardPlay> keyboard;
  float padding = 14.f;   // reference units between the item and the ring
  float thickness = 9.f;  // of the bright ring
  float edge = 4.f;       // of the dark edge on either side
  Color color{1.f, 0.8f, 0.12f, 1.f};
  Color edgeColor{0.08f, 0.08f, 0.1f, 0.85f};

  void Declare(Fields& f) override;
  void OnLateFrame() override;

  // Where the ring goes around the item in focus (screen pixels), when it shows.
  bool Around(Rect* out) const;

 private:
  void Build();
  void Place(const Rect& around);
  std::vector<Ref<Image>> _bars;  // four dark, then four bright
};

}  // namespace tare
