#include "game/access/AccessLocal.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace tare::access {

namespace {

bool OnScreenCanvas(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (const Canvas* c = p->Get<Canvas>()) return !c->worldSpace;
  return false;
}

}  // namespace

bool ScreenBox(World& world, Object& o, Rect* out) {
  if (const RectTransform* rt = o.Get<RectTransform>(); rt && OnScreenCanvas(o)) {
    *out = rt->screenRect();
    return true;
  }
  const Camera* cam = MainCamera(world);
  if (!cam) return false;
  const BoxCollider* box = o.Get<BoxCollider>();
  const Mat4 toWorld = o.transform().localToWorld();
  const Vec3 centre = box ? box->center : Vec3(0.f);
  const Vec3 half = box ? box->size * 0.5f : Vec3(0.f);
  Vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner =
        centre + Vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
    const Vec3 s = cam->WorldToScreenPoint(Vec3(toWorld * Vec4(corner, 1.f)));
    if (s.z <= 0.f) return false;
    lo = glm::min(lo, Vec2(s.x, s.y));
    hi = glm::max(hi, Vec2(s.x, s.y));
  }
  *out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return true;
}

}  // namespace tare::access
