#pragma once
// Partners light up: while a prop is held, every object its class would start
// an interaction with here (its dispatch table, read through
// Prop::PartnersPresent) and the scale glow softly around their silhouettes;
// the one nearest the finger brightens. Every change of a glow is eased in
// and out, so none pops. A prop with nothing to interact with lights only
// the scale. Drawn only: the glows are presentations.

#include <vector>

#include "engine/scene/Scene.h"

namespace tare {

class PartnerHighlight : public Component {
  TARE_COMPONENT(PartnerHighlight)
  Color partnerColor{1.f, 0.8f, 0.32f, 1.f};
  Color scaleColor{0.5f, 0.85f, 1.f, 1.f};
  float strength = 0.42f;       // a partner's glow
  float focusStrength = 0.85f;  // the one under the finger
  float fadeSeconds = 0.2f;     // from one strength to the next
  // Of the screen's width, around the finger: the partner the held prop is
  // about to reach brightens before the touch.
  float focusRadius = 0.25f;

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;
  // What is lit for the prop held now (its partners in scene order, then the
  // scale), and which of them is under the finger. Empty when nothing is held.
  const std::vector<ObjRef>& lit() const { return _lit; }
  ObjRef focus() const { return _focus; }

 private:
  struct Glow {
    ObjRef object;
    Color color;
    float level = 0.f;               // drawn now
    float from = 0.f, target = 0.f;  // the change under way
    float t = 1.f;                   // its progress, 0..1
  };
  void Collect();
  ObjRef Nearest() const;
  Glow& GlowOf(Object& o, Color color);
  std::vector<Glow> _glows;
  std::vector<ObjRef> _lit;
  ObjRef _focus;
};

}  // namespace tare
