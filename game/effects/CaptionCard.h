#pragma once
// The tutor's caption: one line of the string tables on a card, in a band
// clear of the props. It stands above the hint button unless a prop or its
// badge is drawn there, and then under the top bar, whichever hides less of
// the level, the two props the lesson is about above all; the band is chosen
// when the card shows and kept while it shows, so it never jumps under the
// finger. Drawn only: the card takes no touch and nothing of the game reads
// it.

#include <string>

#include "engine/ui/UI.h"
#include "game/effects/DrawnBounds.h"

namespace tare {

class CaptionCard : public Component {
  TARE_COMPONENT(CaptionCard)
  Ref<Text> text;
  float lowCentre = 300.f;   // reference units above the bottom edge
  float highCentre = 330.f;  // reference units below the top edge

  void Declare(Fields& f) override;
  // Shows the text of `key` (a string-table key) in the clearer band, kept
  // off `a` and `b` (the lesson's props; null for none) before all else.
  void Show(const std::string& key, const Object* a = nullptr, const Object* b = nullptr);
  void Hide();
  bool showing() const { return object().activeSelf(); }
  // True while the card stands under the top bar.
  bool high() const { return _high; }

 private:
  void Place(bool high);
  // How much of the card, standing in the band, covers props and badges
  // (px², those of `a` and `b` counted a hundred times).
  float Covered(bool high, const Object* a, const Object* b);

  bool _high = false;
  present::MeshBoundsCache _bounds;
};

}  // namespace tare
