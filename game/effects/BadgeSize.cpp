#include "game/effects/BadgeSize.h"

#include <algorithm>
#include <cmath>

#include "game/effects/PresentLocal.h"
#include "game/play/CanvasWeight.h"

namespace tare {

namespace {

// How much larger than world scale 1 a badge stands at its game pose (the
// largest axis: a prop is scaled evenly).
float BadgeWorldScale(const Object& badge) {
  const Vec3 s = badge.transform().lossyScale();
  return std::max(std::abs(s.x), std::max(std::abs(s.y), std::abs(s.z)));
}

}  // namespace

void BadgeSize::OnLateFrame() {
  present::ForEachLevelProp(world(), [&](Prop& p) {
    CanvasWeight* badge = p.canvasWeight.get();
    if (!badge) return;
    Object& o = badge->object();
    const float inherited = BadgeWorldScale(o);
    const float want = inherited > 1e-4f && std::abs(inherited - 1.f) > 1e-3f ? 1.f / inherited : 1.f;
    Presentation* shown = o.Get<Presentation>();
    if (!shown && want == 1.f) return;
    present::Of(o).scale = want;
  });
}

}  // namespace tare
