// What changed on screen since the last drawn frame: a hash of how each
// thing looks and the pixels it can reach, so that only those pixels of the
// kept 3D picture are drawn again.

#include <algorithm>
#include <cmath>

#include <GLES3/gl3.h>

#include "engine/render/GLLocal.h"

namespace tare::render {

namespace {

// Shaders whose picture moves with time by itself.
bool AnimatesWithTime(const DrawItem& item) {
  return item.animated;
}

void BoxCorners(const Vec3& lo, const Vec3& hi, Vec3* out) {
  for (int i = 0; i < 8; ++i) out[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
}

constexpr int kReachPad = 2;  // pixels around a reach: rasterisation and antialiasing
// Shadow-map texels around a caster that its shadow's lookups can reach: the
// filter's footprint and the lookup's offset along the normal.
constexpr float kShadowReachTexels = 4.f;
constexpr uint64_t kUiSalt = 0x5bd1e9955bd1e995ull;

}  // namespace

// Each item's look and the pixels it can reach; the pixels of the world
// canvases too.
void GLRenderer::LookAndReach(FramePlan& plan) {
  for (DrawItem& item : items_) {
    // Its shadow: only what the shadow pass reads (a glow or a colour
    // easing in changes the picture of the mesh, not its shadow).
    Hasher shape;
    shape.Value(item.mesh), shape.Value(item.mesh->version), shape.Value(item.model);
    item.shape = shape.value();
    Hasher h;
    h.Value(item.mesh), h.Value(item.mesh->version), h.Value(item.model), h.Value(item.color);
    h.Value(item.kind), h.Value(item.params), h.Value(item.params2), h.Value(item.flatten);
    h.Value(item.transparent), h.Value(item.caster), h.Value(item.glow);
    if (AnimatesWithTime(item)) h.Value(plan.time);
    item.look = h.value();
    // A glowing mesh's glow reaches a few pixels beyond its picture.
    const int glow =
        item.glow.w > 0.f ? int(std::ceil(1.1f * GlowPixels(plan.sceneWidth, plan.sceneHeight))) : 0;
    Vec3 corners[8];
    BoxCorners(item.lo, item.hi, corners);
    item.rect = ProjectPoints(plan.viewProj, corners, 8, plan.sceneWidth, plan.sceneHeight, kReachPad + glow);
  }
  plan.uiRects.assign(plan.ui.size(), PixelRect{});
  for (size_t i = 0; i < plan.ui.size(); ++i) {
    const UiCanvasBatch& b = plan.ui[i];
    if (!b.worldSpace) continue;
    Vec3 lo(1e30f), hi(-1e30f);
    for (const UiVertex& v : b.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    Vec3 corners[8];
    BoxCorners(lo, hi, corners);
    plan.uiRects[i] = ProjectPoints(plan.viewProj, corners, 8, plan.sceneWidth, plan.sceneHeight, kReachPad);
  }
}

// Everything that decides the picture. Live particles move every frame, so
// frames with any always differ.
uint64_t GLRenderer::Signature(const FramePlan& plan) const {
  Hasher h;
  h.Value(plan.width), h.Value(plan.height), h.Value(plan.haveCamera), h.Value(plan.background);
  h.Value(plan.tint);
  if (plan.sceneVisible()) {
    h.Value(plan.sceneHash);
    for (const DrawItem& item : items_) h.Value(item.key), h.Value(item.look);
    for (const auto& [key, state] : particles_)
      if (state.lastSeen == frame_ && !state.system.particles().empty()) h.Value(frame_);
  }
  for (const UiCanvasBatch& b : plan.ui) {
    h.Value(b.worldSpace), h.Value(b.front);
    h.Bytes(b.vertices.data(), b.vertices.size() * sizeof(UiVertex));
  }
  return h.value();
}

// The pixels whose shadow lookup a caster within [lo, hi] decides: the box
// (grown by the filter's and the lookup offset's reach) swept away from the
// light, down to the first broad receiver (a table top) that catches the
// whole of its shadow, or else to the bottom of the scene.
PixelRect GLRenderer::ShadowReach(const FramePlan& plan, const Vec3& casterLo, const Vec3& casterHi) const {
  const Vec3 toLight = plan.light.toLight;
  const PixelRect all{0, 0, plan.sceneWidth, plan.sceneHeight};
  if (toLight.y < 0.05f) return all;  // a grazing light throws shadows across everything
  const Vec3 grow(plan.texelWorld * kShadowReachTexels);
  const Vec3 lo = casterLo - grow, hi = casterHi + grow;
  Vec3 corners[16];
  BoxCorners(lo, hi, corners);
  auto dropTo = [&](const Vec3& p, float y) { return p - toLight * ((p.y - y) / toLight.y); };
  float stop = 1e30f;
  for (const DrawItem& item : items_) stop = std::min(stop, item.lo.y);
  for (const DrawItem& item : items_) {
    const float top = item.hi.y;
    if (item.hi.x - item.lo.x < 3.f || item.hi.z - item.lo.z < 3.f || top > lo.y + 1e-3f || top <= stop)
      continue;
    bool caught = true;
    for (int i = 0; i < 8 && caught; ++i) {
      const Vec3 f = dropTo(corners[i], top);
      caught = f.x >= item.lo.x && f.x <= item.hi.x && f.z >= item.lo.z && f.z <= item.hi.z;
    }
    if (caught) stop = top;
  }
  for (int i = 0; i < 8; ++i) corners[8 + i] = dropTo(corners[i], stop);
  return ProjectPoints(plan.viewProj, corners, 16, plan.sceneWidth, plan.sceneHeight, kReachPad);
}

// The rects of the 3D target to draw again: whatever appeared, vanished or
// looks different, where it was and where it is, and the shadows of the
// casters among them.
std::vector<PixelRect> GLRenderer::ChangedRects(const FramePlan& plan, bool everything) {
  dirty_.Begin(plan.sceneWidth, plan.sceneHeight);
  for (const DrawItem& item : items_) dirty_.Add(item.key, item.look, item.rect);
  for (const auto& [key, state] : particles_)
    if (state.lastSeen == frame_ && !state.system.particles().empty())
      dirty_.Add(key, frame_, ParticleReach(plan, state));
  for (size_t i = 0; i < plan.ui.size(); ++i) {
    if (!plan.ui[i].worldSpace) continue;
    // A canvas brought to the front looks different where it overlaps others.
    Hasher h;
    h.Value(plan.ui[i].front);
    h.Bytes(plan.ui[i].vertices.data(), plan.ui[i].vertices.size() * sizeof(UiVertex));
    dirty_.Add(h.value() ^ kUiSalt, h.value(), plan.uiRects[i]);
  }
  std::unordered_map<uint64_t, CasterState> casters;
  if (options_.shadowMapSize > 0)
    for (const DrawItem& item : items_) {
      if (!item.caster) continue;
      casters[item.key] = {item.shape, item.lo, item.hi};
      auto before = casters_.find(item.key);
      if (before != casters_.end() && before->second.shape == item.shape) continue;
      dirty_.Touch(ShadowReach(plan, item.lo, item.hi));
      if (before != casters_.end()) dirty_.Touch(ShadowReach(plan, before->second.lo, before->second.hi));
    }
  for (const auto& [key, then] : casters_)
    if (!casters.count(key)) dirty_.Touch(ShadowReach(plan, then.lo, then.hi));
  casters_ = std::move(casters);
  return dirty_.Finish(everything);
}

}  // namespace tare::render
