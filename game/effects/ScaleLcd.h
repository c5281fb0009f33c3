#pragma once
// The scale's liquid-crystal display: dark segment digits on a backlit screen.
//
// The game writes the display label as it always has (the number, and its
// colour: black at rest, green on the target, red when broken). This layer
// draws that label as an LCD does: the digits as dark segments whose opacity
// follows the label's alpha (the broken flash), and the label's colour as the
// colour of the backlight, eased so that it never snaps. The label itself is
// left exactly as the game set it.
//
// Beside the digits a mark says what the colour says: a tick on the target
// (green), a warning sign when overloaded (red, and on the broken scale), so
// the outcome never rests on the colour alone.
//
// On the label's own object it also hides the label's glyphs (the segments
// stand in for them). Elsewhere under a world canvas it mirrors another label:
// the broken scale shows the total that burst it.

#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace tare {

class ScaleLcd : public MeshModifier {
  TARE_COMPONENT(ScaleLcd)
  Ref<Text> label;              // the text shown
  Ref<MeshRenderer> backlight;  // the screen behind the digits
  Color screen{0.74f, 0.8f, 0.68f, 1.f};  // the backlight while the label is black
  Color ink{0.06f, 0.08f, 0.07f, 1.f};    // lit segments
  float ghost = 0.06f;                    // opacity of unlit segments
  int32_t cells = 4;                      // digit places at least
  // A fixed backlight colour (alpha above 0) instead of the label's state.
  Color tint{0.f, 0.f, 0.f, 0.f};

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  void OnLateFrame() override;
  void ModifyMesh(std::vector<UIVertex>& triangles) override;

  // The backlight for a label colour: the screen colour while the label is
  // black, otherwise the label's hue lightened so dark digits stay legible.
  Color BacklightFor(const Color& labelColor) const;
  // Segments a..g (bit 0 = a, clockwise from the top, g the middle) of a
  // character; 0 for a blank or one the display cannot show.
  static uint8_t SegmentsOf(char c);
  Color shownBacklight() const { return _backlight; }

 private:
  void Layout(size_t count);
  void Paint(const std::string& text, float alpha);
  void Mark(const Color& labelColor);
  std::vector<Ref<Image>> _segments;  // 7 per cell, cells left to right
  Ref<Image> _mark;
  size_t _cells = 0;
  Color _backlight{0.f};
  bool _started = false;
};

}  // namespace tare
