/*
 * Late each frame, hands the front flag to the badge of the held prop, or of the last one held.
 */
#include "game/effects/BadgeFront.h"

#include "engine/render/Render.h"
#include "game/effects/PresentLocal.h"
#include "game/play/CanvasWeight.h"

namespace tare {

void BadgeFront::OnLateFrame() {
  if (Prop* held = present::Held(world())) _prop = held;
  const Prop* p = _prop.get();
  CanvasWeight* badge = p ? p->canvasWeight.get() : nullptr;
  Bring(badge ? &badge->object() : nullptr);
}

void BadgeFront::OnDisable() {
  // The flag is cleared before the prop is forgotten, so no badge stays in front while this is
  // disabled.
  Bring(nullptr);
  _prop = Ref<Prop>();
}

// One badge in front at a time.
void BadgeFront::Bring(Object* badge) {
  Object* before = _badge.get();
  if (before == badge) return;
  if (before)
    if (Presentation* p = before->Get<Presentation>()) p->front = false;
  _badge = badge;
  if (badge) present::Of(*badge).front = true;
}

}  // namespace tare
