/*
 * Each late frame rebuilds the lit list from the held prop, picks the focus from it, then eases
 * one glow record per lit object and writes the result to that object's presentation. Records
 * outlive the list, so an object that is no longer lit can still fade out.
 */
#include "game/effects/PartnerHighlight.h"

#include <algorithm>
#include <limits>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "game/access/AccessOptions.h"
#include "game/effects/PresentLocal.h"

namespace tare {

void PartnerHighlight::Declare(Fields& f) {
  Component::Declare(f);
  f("partnerColor", partnerColor);
  f("scaleColor", scaleColor);
  f("strength", strength);
  f("focusStrength", focusStrength);
  f("fadeSeconds", fadeSeconds);
  f("focusRadius", focusRadius);
}

void PartnerHighlight::OnLateFrame() {
  Collect();
  _focus = Nearest();
  ElectronicScale* scale = present::Scale(world());
  for (const ObjRef& o : _lit) GlowOf(*o, scale && o.get() == &scale->object() ? scaleColor : partnerColor);
  const float fade = EaseSeconds(world(), fadeSeconds);
  // With a fade of 0.2 s and a 0.02 s frame the step is 0.1, so ten frames finish a change; a fade
  // of zero finishes it at once.
  const float step = fade > 0.f ? world().clock().deltaTime / fade : 1.f;
  std::vector<Glow> kept;
  for (Glow& g : _glows) {
    Object* o = g.object.get();
    if (!o) continue;
    const bool on = std::find(_lit.begin(), _lit.end(), g.object) != _lit.end();
    const float target = !on ? 0.f : g.object == _focus ? focusStrength : strength;
    // A new target restarts the ease from the level drawn now: a partner at 0.21 that gains focus
    // climbs from 0.21 to 0.85 without a jump.
    if (target != g.target) g.from = g.level, g.target = target, g.t = 0.f;
    g.t = std::min(1.f, g.t + step);
    g.level = g.from + (g.target - g.from) * present::Smooth(g.t);
    present::Of(*o).glow = Color(g.color.r, g.color.g, g.color.b, g.level);
    // An unlit record is dropped only after its zero level has been written above, so no glow
    // stays behind on the object.
    if (g.level > 0.f || on) kept.push_back(g);
  }
  _glows = std::move(kept);
}

void PartnerHighlight::OnDisable() {
  for (Glow& g : _glows)
    if (Object* o = g.object.get())
      if (Presentation* p = o->Get<Presentation>()) p->glow.a = 0.f;
  _glows.clear();
  _lit.clear();
  _focus = ObjRef();
}

// The list comes from the held prop's own dispatch table, never from a copy.
void PartnerHighlight::Collect() {
  _lit.clear();
  const Prop* held = present::Held(world());
  if (!held) return;
  for (Object* partner : held->PartnersPresent()) _lit.emplace_back(partner);
  ElectronicScale* scale = present::Scale(world());
  if (scale && scale->object().activeInHierarchy()) _lit.emplace_back(scale->object());
}

// The lit object whose screen point is nearest the finger, within the radius.
ObjRef PartnerHighlight::Nearest() const {
  const Vec2 finger = world().input().pointerPosition();
  // On a screen 1000 pixels wide, 0.25 gives a radius of 250 pixels.
  const float radius = focusRadius * float(world().screen().width);
  float best = std::numeric_limits<float>::max();
  ObjRef found;
  for (const ObjRef& o : _lit) {
    Vec2 at;
    if (!ObjectScreenPoint(world(), *o, &at)) continue;
    const float d = glm::length(at - finger);
    if (d <= radius && d < best) best = d, found = o;
  }
  return found;
}

PartnerHighlight::Glow& PartnerHighlight::GlowOf(Object& o, Color color) {
  // Reusing the record keeps the progress of its ease, and also its first colour.
  for (Glow& g : _glows)
    if (g.object.get() == &o) return g;
  Glow& g = _glows.emplace_back();
  g.object = o;
  g.color = color;
  return g;
}

}  // namespace tare
