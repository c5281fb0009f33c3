#include "game/access/AccessLook.h"

#include "engine/render/Render.h"
#include "game/access/AccessOptions.h"

namespace tare {

namespace {

// The object's presentation: made only when it is to differ from none.
Presentation* LookOf(Object& o, bool needed) {
  if (Presentation* p = o.Get<Presentation>()) return p;
  return needed ? &o.Add<Presentation>() : nullptr;
}

}  // namespace

void AccessLook::Declare(Fields& f) {
  Component::Declare(f);
  f("ui", ui);
  f("motionEffects", motionEffects);
}

void AccessLook::OnLateFrame() {
  const AccessOptions& options = AccessOptions::Of(world());
  Apply(options.largerText(), options.reducedMotion());
}

void AccessLook::OnDisable() {
  Apply(false, false);
}

void AccessLook::Apply(bool largerText, bool reducedMotion) {
  if (largerText == _largerText && reducedMotion == _reducedMotion) return;
  _largerText = largerText;
  _reducedMotion = reducedMotion;
  if (Object* canvas = ui.get())
    if (Presentation* p = LookOf(*canvas, largerText))
      p->textScale = largerText ? AccessOptions::kLargerText : 1.f;
  for (const ObjRef& effect : motionEffects)
    if (Object* o = effect.get())
      if (Presentation* p = LookOf(*o, reducedMotion)) p->alpha = reducedMotion ? 0.f : 1.f;
}

}  // namespace tare
