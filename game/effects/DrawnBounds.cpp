/*
 * Measures where props and world-space canvases appear, first in world space and then as pixel
 * rectangles. DrawnBounds walks a prop's objects and merges the transformed corners of each mesh
 * box, and Project takes such a world box to the screen. ProjectCanvas does the like for a flat
 * page widened by its graphics. Both projections end in ProjectPoints, which gives no box at all
 * once one point is too near the camera.
 */
#include "game/effects/DrawnBounds.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/UI.h"
#include "game/play/Prop.h"

namespace tare::present {

namespace {

void GrowBounds(Vec3 p, Vec3* lo, Vec3* hi) {
  *lo = glm::min(*lo, p);
  *hi = glm::max(*hi, p);
}

bool MeshOwnBounds(const SharedJson& mesh, MeshBoundsCache* cache, Vec3* lo, Vec3* hi) {
  return cache ? cache->Of(mesh, lo, hi) : MeshBounds(mesh, lo, hi);
}

void AddMeshBounds(const SharedJson& mesh, const Transform& t, MeshBoundsCache* cache, Vec3* lo, Vec3* hi,
                   bool* any) {
  Vec3 mlo, mhi;
  if (!MeshOwnBounds(mesh, cache, &mlo, &mhi)) return;
  const Mat4 m = t.localToWorld();
  // Bit 0 of i picks x, bit 1 y and bit 2 z, so i = 5 is high x, low y, high z. All eight are
  // needed because a rotation can make any of them the extreme one.
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{(i & 1) ? mhi.x : mlo.x, (i & 2) ? mhi.y : mlo.y, (i & 4) ? mhi.z : mlo.z};
    GrowBounds(Vec3(m * Vec4(c, 1.f)), lo, hi);
  }
  *any = true;
}

void CollectDrawn(Object& o, Object& root, MeshBoundsCache* cache, Vec3* lo, Vec3* hi, bool* any) {
  // The root is spared, or a prop passed in would end the walk at once. Any other prop or canvas
  // is skipped with its whole subtree.
  if (&o != &root && (o.Get<Prop>() || o.Get<Canvas>())) return;
  if (!o.activeSelf()) return;
  if (const MeshRenderer* r = o.Get<MeshRenderer>(); r && r->enabled())
    AddMeshBounds(r->mesh, o.transform(), cache, lo, hi, any);
  if (const SkinnedMesh* s = o.Get<SkinnedMesh>(); s && s->enabled())
    AddMeshBounds(s->mesh, o.transform(), cache, lo, hi, any);
  for (Object* c : o.children()) CollectDrawn(*c, root, cache, lo, hi, any);
}

template <size_t N>
std::optional<ScreenBox> ProjectPoints(const Camera& camera, const Vec3 (&points)[N]) {
  ScreenBox b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Vec3& p : points) {
    const Vec3 s = camera.WorldToScreenPoint(p);
    if (s.z <= camera.nearClip) return std::nullopt;
    b.x0 = std::min(b.x0, s.x), b.y0 = std::min(b.y0, s.y);
    b.x1 = std::max(b.x1, s.x), b.y1 = std::max(b.y1, s.y);
  }
  return b;
}

}  // namespace

bool MeshBoundsCache::Of(const SharedJson& mesh, Vec3* lo, Vec3* hi) {
  auto it = known_.find(mesh.hash());
  if (it == known_.end()) {
    Entry e;
    // A mesh without bounds is stored too, so the failure is not worked out again.
    e.any = MeshBounds(mesh, &e.lo, &e.hi);
    it = known_.emplace(mesh.hash(), e).first;
  }
  *lo = it->second.lo;
  *hi = it->second.hi;
  return it->second.any;
}

bool DrawnBounds(Object& prop, Vec3* lo, Vec3* hi, MeshBoundsCache* cache) {
  *lo = Vec3(1e30f);
  *hi = Vec3(-1e30f);
  // While this stays false the box keeps its inverted 1e30 limits, so callers must check the
  // result before using lo and hi.
  bool any = false;
  CollectDrawn(prop, prop, cache, lo, hi, &any);
  return any;
}

float ScreenBox::Shared(const ScreenBox& o) const {
  const float w = std::min(x1, o.x1) - std::max(x0, o.x0);
  const float h = std::min(y1, o.y1) - std::max(y0, o.y0);
  // Both sides are tested because two negative ones would multiply to a positive area. {0,0,10,10}
  // and {6,4,20,20} share 4 × 6 = 24.
  return w > 0.f && h > 0.f ? w * h : 0.f;
}

ScreenBox ScreenBox::Union(const ScreenBox& o) const {
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

std::optional<ScreenBox> Project(const Camera& camera, Vec3 lo, Vec3 hi) {
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = Vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  return ProjectPoints(camera, corners);
}

namespace {

// The page with whatever its shown graphics draw beyond it (a bar under the
// badge), in page units: x right from the left edge, y down from the top.
void GrowPageByGraphics(const Object& o, const Rect& parentRect, float pageHeight, Vec2* lo, Vec2* hi) {
  for (const Object* c : o.children()) {
    if (!c->activeSelf()) continue;
    const RectTransform* rt = c->Get<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->localRect(parentRect);
    // Rects count y upward and the page counts it downward, so the edges swap: on a page 100 high,
    // a bar with r.y = -23 and r.h = 20 spans 103 to 123.
    if (c->Get<Graphic>()) {
      *lo = glm::min(*lo, Vec2(r.x, pageHeight - (r.y + r.h)));
      *hi = glm::max(*hi, Vec2(r.x + r.w, pageHeight - r.y));
    }
    GrowPageByGraphics(*c, r, pageHeight, lo, hi);
  }
}

}  // namespace

// The page is the canvas's own rect centred on its pivot at the object, y
// down, in world units per canvas unit: the renderer's placement.
std::optional<ScreenBox> ProjectCanvas(const Camera& camera, const Object& canvasObject, bool drawn) {
  const Canvas* canvas = canvasObject.Get<Canvas>();
  if (!canvas || !canvas->worldSpace) return std::nullopt;
  Vec2 page = canvas->referenceResolution, pivot{0.5f};
  if (const RectTransform* own = canvasObject.Get<RectTransform>()) page = own->sizeDelta, pivot = own->pivot;
  // Starting from the full page means graphics can only widen the box.
  Vec2 lo(0.f), hi = page;
  GrowPageByGraphics(canvasObject, Rect{0.f, 0.f, page.x, page.y}, page.y, &lo, &hi);
  const float upp = canvas->worldUnitsPerPixel;
  const Mat4 pose = drawn ? DrawnLocalToWorld(canvasObject) : canvasObject.transform().localToWorld();
  // Applied right to left: the pivot moves to the origin, units scale to world size with y
  // flipped, then the pose follows. pivot.y counts from the bottom, so 0.25 on a page 100 high
  // shifts by -75.
  const Mat4 m = pose * glm::scale(Mat4(1.f), Vec3(upp, -upp, 1.f)) *
                 glm::translate(Mat4(1.f), Vec3(-pivot.x * page.x, -(1.f - pivot.y) * page.y, 0.f));
  const Vec2 at[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}};
  Vec3 corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = Vec3(m * Vec4(at[i].x, at[i].y, 0.f, 1.f));
  return ProjectPoints(camera, corners);
}

}  // namespace tare::present
