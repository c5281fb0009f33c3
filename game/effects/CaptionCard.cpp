/*
 * Puts a localized caption in whichever of two bands hides less of the level. Show tries the bands
 * by moving the card itself into each and summing its screen overlap with the props and their
 * badges. The last Place therefore has to come after both measurements.
 */
#include "game/effects/CaptionCard.h"

#include "engine/render/Render.h"
#include "game/effects/PresentLocal.h"
#include "game/play/CanvasWeight.h"
#include "game/ui/LocalizedLabel.h"

namespace tare {

void CaptionCard::Declare(Fields& f) {
  Component::Declare(f);
  f("text", text);
  f("lowCentre", lowCentre);
  f("highCentre", highCentre);
}

void CaptionCard::Show(const std::string& key, const Object* a, const Object* b) {
  Localize(text.get(), key);
  object().SetActive(true);
  const float low = Covered(false, a, b);
  // The high band is measured only when the low one hides something, and must beat it strictly, so
  // a tie stays low.
  _high = low > 0.f && Covered(true, a, b) < low;
  Place(_high);
}

void CaptionCard::Hide() { object().SetActive(false); }

// Anchored at the bottom edge's middle, or at the top edge's.
void CaptionCard::Place(bool high) {
  RectTransform* rect = object().Get<RectTransform>();
  if (!rect) return;
  rect->anchorMin = rect->anchorMax = Vec2(0.5f, high ? 1.f : 0.f);
  rect->anchoredPosition = Vec2(0.f, high ? -highCentre : lowCentre);
}

float CaptionCard::Covered(bool high, const Object* a, const Object* b) {
  constexpr float kLesson = 100.f;
  Place(high);
  const RectTransform* rect = object().Get<RectTransform>();
  const Camera* cam = MainCamera(world());
  // Without a rect or camera both bands count as clear, which leaves the card low.
  if (!rect || !cam) return 0.f;
  const Rect r = rect->screenRect();
  const present::ScreenBox card{r.x, r.y, r.x + r.w, r.y + r.h};
  float covered = 0.f;
  present::ForEachLevelProp(world(), [&](Prop& p) {
    Object& o = p.object();
    if (!o.activeInHierarchy()) return;
    // A lesson prop hidden over 50 px² counts 5000, so a band hiding 3000 px² of other props still
    // wins.
    const float weight = &o == a || &o == b ? kLesson : 1.f;
    Vec3 lo, hi;
    if (present::DrawnBounds(o, &lo, &hi, &_bounds))
      if (const auto box = present::Project(*cam, lo, hi)) covered += weight * card.Shared(*box);
    const CanvasWeight* badge = p.canvasWeight.get();
    if (badge && badge->object().activeInHierarchy())
      if (const auto box = present::ProjectCanvas(*cam, badge->object())) covered += weight * card.Shared(*box);
  });
  return covered;
}

}  // namespace tare
