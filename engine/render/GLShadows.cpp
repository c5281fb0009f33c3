// The directional light and its shadow map.

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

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

// Renders the casters' depth as seen from the light, over the casters'
// bounds (the floor and other huge receivers are left out of the fit so the
// map's texels stay on the props). Returns the light's view-projection.
Mat4 GLRenderer::ShadowPass(const LightSetup& light, float* texelWorld) {
  *texelWorld = 0.f;
  Vec3 lo(1e30f), hi(-1e30f), allLo(1e30f), allHi(-1e30f);
  for (const DrawItem& item : items_) {
    Vec3 a, b;
    WorldBounds(*item.mesh, item.model, &a, &b);
    allLo = glm::min(allLo, a), allHi = glm::max(allHi, b);
    const Vec3 extent = b - a;
    if (!item.caster || std::max({extent.x, extent.y, extent.z}) > 20.f) continue;
    lo = glm::min(lo, a), hi = glm::max(hi, b);
  }
  if (options_.shadowMapSize <= 0 || lo.x > hi.x) return Mat4(1.f);
  const Vec3 centre = (lo + hi) * 0.5f;
  const float radius = glm::length(hi - lo) * 0.5f + 0.5f;
  const Vec3 up = std::abs(light.toLight.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAtLH(centre + light.toLight * radius * 2.f, centre, up);
  Vec3 vlo(1e30f), vhi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const Vec3 v{view * Vec4(c, 1.f)};
    vlo = glm::min(vlo, v), vhi = glm::max(vhi, v);
  }
  float farZ = vhi.z;  // reach every receiver behind the casters
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{(i & 1) ? allHi.x : allLo.x, (i & 2) ? allHi.y : allLo.y, (i & 4) ? allHi.z : allLo.z};
    farZ = std::max(farZ, (view * Vec4(c, 1.f)).z);
  }
  const Mat4 lightViewProj =
      glm::orthoLH_NO(vlo.x - 0.2f, vhi.x + 0.2f, vlo.y - 0.2f, vhi.y + 0.2f, vlo.z - 1.f, farZ + 1.f) * view;
  *texelWorld = std::max(vhi.x - vlo.x, vhi.y - vlo.y) / float(shadowSize_);
  // Nothing that casts moved: the map from the last frame still holds.
  ShadowKey key;
  key.matrices.assign(glm::value_ptr(lightViewProj), glm::value_ptr(lightViewProj) + 16);
  for (const DrawItem& item : items_) {
    if (!item.caster) continue;
    key.matrices.insert(key.matrices.end(), glm::value_ptr(item.model), glm::value_ptr(item.model) + 16);
    key.meshes.emplace_back(item.mesh, item.mesh->version);
  }
  if (key == shadowKey_) return lightViewProj;
  shadowKey_ = std::move(key);

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.f);
  glClear(GL_DEPTH_BUFFER_BIT);
  shadowProgram_.Use();
  shadowProgram_.Set("uLightViewProj", lightViewProj);
  for (const DrawItem& item : items_) {
    if (!item.caster) continue;
    shadowProgram_.Set("uModel", item.model);
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return lightViewProj;
}

}  // namespace tare::render
