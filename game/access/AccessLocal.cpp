#include "game/access/AccessLocal.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace tare::access {

namespace {

bool AccessOnScreenCanvas(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (const Canvas* c = p->Get<Canvas>()) return !c->worldSpace;
  return false;
}

// The corners of a local box, as they fall on screen, widen `lo`..`hi`.
bool AccessBoxOnScreen(const Camera& cam, const Mat4& toWorld, Vec3 lo, Vec3 hi, Vec2* slo, Vec2* shi) {
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const Vec3 s = cam.WorldToScreenPoint(Vec3(toWorld * Vec4(corner, 1.f)));
    if (s.z <= 0.f) return false;
    *slo = glm::min(*slo, Vec2(s.x, s.y));
    *shi = glm::max(*shi, Vec2(s.x, s.y));
  }
  return true;
}

// The meshes drawn for `o`: its own and its children's, not those of props
// or badges under it.
void AccessMeshesOnScreen(const Camera& cam, Object& o, Object& root, Vec2* lo, Vec2* hi, bool* any) {
  if (&o != &root && (o.Get<Prop>() || o.Get<Canvas>())) return;
  if (!o.activeSelf()) return;
  Vec3 mlo, mhi;
  if (const MeshRenderer* r = o.Get<MeshRenderer>(); r && r->enabled() && MeshBounds(r->mesh, &mlo, &mhi))
    *any = AccessBoxOnScreen(cam, o.transform().localToWorld(), mlo, mhi, lo, hi) || *any;
  for (Object* child : o.children()) AccessMeshesOnScreen(cam, *child, root, lo, hi, any);
}

}  // namespace

bool ScreenBox(World& world, Object& o, Rect* out) {
  if (const RectTransform* rt = o.Get<RectTransform>(); rt && AccessOnScreenCanvas(o)) {
    *out = rt->screenRect();
    return true;
  }
  const Camera* cam = MainCamera(world);
  if (!cam) return false;
  Vec2 lo(1e30f), hi(-1e30f);
  bool any = false;
  AccessMeshesOnScreen(*cam, o, o, &lo, &hi, &any);
  if (!any) {
    const BoxCollider* box = o.Get<BoxCollider>();
    const Vec3 centre = box ? box->center : Vec3(0.f);
    const Vec3 half = box ? box->size * 0.5f : Vec3(0.f);
    if (!AccessBoxOnScreen(*cam, o.transform().localToWorld(), centre - half, centre + half, &lo, &hi)) return false;
  }
  *out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return true;
}

}  // namespace tare::access
