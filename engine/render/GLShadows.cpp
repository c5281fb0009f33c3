// The directional light and its shadow map.

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <GLES3/gl3.h>

#include "engine/render/GLLocal.h"

namespace tare::render {

LightSetup GLRenderer::FindLight(World& world) const {
  LightSetup setup;
  const Light* found = nullptr;
  std::function<void(const Object&)> walk = [&](const Object& o) {
    if (found || !o.activeSelf()) return;
    if (const Light* l = o.Get<Light>(); l && l->enabled()) found = l;
    for (const Object* c : o.children()) walk(*c);
  };
  for (const Object* root : world.roots()) walk(*root);
  if (found) {
    setup.toLight = -found->object().transform().forward();
    setup.color = Vec3(found->color) * found->intensity;
    setup.shadowStrength = found->shadowStrength;
  }
  setup.toLight = glm::normalize(setup.toLight);
  return setup;
}

namespace {

// The part of the box [lo, hi] that the camera sees (the box where the view
// frustum crosses its height), as a box; the whole box when the frustum
// misses it.
void VisiblePart(const Mat4& viewProj, Vec3& lo, Vec3& hi) {
  const Mat4 inverse = glm::inverse(viewProj);
  auto at = [&](float x, float y, float z) {
    const Vec4 p = inverse * Vec4(x, y, z, 1.f);
    return Vec3(p) / p.w;
  };
  Vec3 seenLo(1e30f), seenHi(-1e30f);
  auto see = [&](const Vec3& p) { seenLo = glm::min(seenLo, p), seenHi = glm::max(seenHi, p); };
  for (int i = 0; i < 4; ++i) {
    const float x = (i & 1) ? 1.f : -1.f, y = (i & 2) ? 1.f : -1.f;
    const Vec3 a = at(x, y, -1.f), b = at(x, y, 1.f);
    for (const Vec3& p : {a, b})
      if (p.y >= lo.y && p.y <= hi.y) see(p);
    for (const float level : {lo.y, hi.y}) {
      const float d = b.y - a.y;
      if (std::abs(d) < 1e-6f) continue;
      const float t = (level - a.y) / d;
      if (t >= 0.f && t <= 1.f) see(a + (b - a) * t);
    }
  }
  if (seenLo.x > seenHi.x) return;
  const Vec3 tightLo = glm::max(lo, seenLo), tightHi = glm::min(hi, seenHi);
  if (tightLo.x >= tightHi.x || tightLo.z >= tightHi.z) return;
  lo = Vec3(tightLo.x, lo.y, tightLo.z);
  hi = Vec3(tightHi.x, hi.y, tightHi.z);
}

}  // namespace

// The light looks at a stable box: everything up to 20 units across (the
// props, the scale and the table they stand on; not the floor), grown
// outward to whole half-units, so that a prop moved about the table leaves
// the map's texel grid where it was and only its own shadow changes.
void GLRenderer::PlanShadow(FramePlan& plan) {
  plan.lightViewProj = Mat4(1.f);
  plan.texelWorld = 0.f;
  plan.casters = 0;
  if (options_.shadowMapSize <= 0) return;
  Vec3 lo(1e30f), hi(-1e30f), allLo(1e30f), allHi(-1e30f);
  bool anyCaster = false;
  for (const DrawItem& item : items_) {
    allLo = glm::min(allLo, item.lo), allHi = glm::max(allHi, item.hi);
    const Vec3 extent = item.hi - item.lo;
    if (std::max({extent.x, extent.y, extent.z}) > 20.f) continue;
    lo = glm::min(lo, item.lo), hi = glm::max(hi, item.hi);
    anyCaster = anyCaster || item.caster;
  }
  if (!anyCaster) return;
  lo = glm::floor(lo * 2.f) * 0.5f;
  hi = glm::ceil(hi * 2.f) * 0.5f;
  const LightSetup& light = plan.light;
  const Vec3 centre = (lo + hi) * 0.5f;
  const float radius = glm::length(hi - lo) * 0.5f + 0.5f;
  const Vec3 up = std::abs(light.toLight.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAtLH(centre + light.toLight * radius * 2.f, centre, up);
  // The map's texels go to what the camera sees of the box (a camera close
  // to the table sees a part of it); depth still spans the whole box, so a
  // caster outside the view still shades what is in it.
  Vec3 seenLo = lo, seenHi = hi;
  VisiblePart(plan.viewProj, seenLo, seenHi);
  Vec3 vlo(1e30f), vhi(-1e30f), depthLo(1e30f), depthHi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{(i & 1) ? seenHi.x : seenLo.x, (i & 2) ? seenHi.y : seenLo.y, (i & 4) ? seenHi.z : seenLo.z};
    const Vec3 v{view * Vec4(c, 1.f)};
    vlo = glm::min(vlo, v), vhi = glm::max(vhi, v);
    const Vec3 whole{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const Vec3 w{view * Vec4(whole, 1.f)};
    depthLo = glm::min(depthLo, w), depthHi = glm::max(depthHi, w);
  }
  vlo.z = depthLo.z, vhi.z = depthHi.z;
  float farZ = vhi.z;  // reach every receiver behind the casters
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{(i & 1) ? allHi.x : allLo.x, (i & 2) ? allHi.y : allLo.y, (i & 4) ? allHi.z : allLo.z};
    farZ = std::max(farZ, (view * Vec4(c, 1.f)).z);
  }
  plan.lightViewProj =
      glm::orthoLH_NO(vlo.x - 0.2f, vhi.x + 0.2f, vlo.y - 0.2f, vhi.y + 0.2f, vlo.z - 1.f, farZ + 1.f) * view;
  plan.texelWorld = std::max(vhi.x - vlo.x, vhi.y - vlo.y) / float(shadowSize_);
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  mix(glm::value_ptr(plan.lightViewProj), sizeof(Mat4));
  for (const DrawItem& item : items_)
    if (item.caster) mix(&item.shape, sizeof item.shape), mix(&item.key, sizeof item.key);
  plan.casters = h;
}

namespace {

// A caster that changed within this many frames counts as moving.
constexpr uint64_t kSettleFrames = 30;

void CopyDepth(GLuint from, GLuint to, int size) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

void GLRenderer::DrawCasters(bool moving) {
  for (const DrawItem& item : items_) {
    if (!item.caster || casterMotion_[item.key].moving != moving) continue;
    shadowProgram_.Set("uModel", item.model);
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
}

// The casters' depth as seen from the light, in two layers: the casters at
// rest have a map of their own, drawn again only when the set at rest
// changes (a caster starts moving, or settles and another moves) or the
// light's box does; the map the shaders read is a copy of it with the moving
// casters drawn over. Dragging a prop then costs the prop's own depth, not
// the whole scene's.
void GLRenderer::DrawShadowMap(const FramePlan& plan) {
  if (options_.shadowMapSize <= 0) return;
  std::unordered_map<uint64_t, CasterMotion> motion;
  Hasher rest;
  rest.Value(plan.lightViewProj);
  for (const DrawItem& item : items_) {
    if (!item.caster) continue;
    CasterMotion m;
    if (auto it = casterMotion_.find(item.key); it != casterMotion_.end()) m = it->second;
    if (m.shape != item.shape) m.changed = m.shape == 0 ? 0 : frame_, m.shape = item.shape;
    m.moving = m.changed != 0 && m.changed + kSettleFrames > frame_;
    motion[item.key] = m;
    if (!m.moving) rest.Value(item.key), rest.Value(item.shape);
  }
  casterMotion_ = std::move(motion);
  if (shadowValid_ && plan.casters == shadowCasters_) return;
  shadowValid_ = true;
  shadowCasters_ = plan.casters;

  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.f);
  shadowProgram_.Use();
  shadowProgram_.Set("uLightViewProj", plan.lightViewProj);
  glViewport(0, 0, shadowSize_, shadowSize_);
  if (!restValid_ || rest.value() != restCasters_) {
    restValid_ = true;
    restCasters_ = rest.value();
    glBindFramebuffer(GL_FRAMEBUFFER, restFbo_);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawCasters(false);
  }
  CopyDepth(restFbo_, shadowFbo_, shadowSize_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  DrawCasters(true);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace tare::render
