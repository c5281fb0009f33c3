// The passes of a frame: meshes (with their programs), particles, and the
// user interface (world canvases, then the screen).

#include <algorithm>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include <GLES3/gl3.h>
#include "engine/core/Log.h"

#include "engine/render/GLLocal.h"
#include "engine/time/Time.h"

namespace tare::render {

namespace {

// Clears `levels` levels of a texture on the GPU (`size` texels square at
// level 0), so a texture made without data starts clear without an upload.
void ClearUiTexture(GLuint texture, int levels, int size) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.f, 0.f, 0.f, 0.f);
  for (int level = 0; level < levels; ++level) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    glViewport(0, 0, size >> level, size >> level);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
}

const Vec3 kSky{0.46f, 0.48f, 0.53f};
const Vec3 kGround{0.28f, 0.26f, 0.25f};

}  // namespace

void GLRenderer::AddMaterialKind(const MaterialKind& kind) {
  invalid_ = true, sceneValid_ = false;  // what was drawn with an earlier kind is drawn anew
  const auto found = kindIndex_.find(kind.name);
  if (found == kindIndex_.end()) {
    kindIndex_.emplace(kind.name, int(kinds_.size()));
    kinds_.push_back(kind);
    meshPrograms_.emplace_back();
    return;
  }
  kinds_[size_t(found->second)] = kind;
  meshPrograms_[size_t(found->second)].reset();
}

int GLRenderer::KindOf(const std::string& shader, const Object& o) {
  if (shader.empty()) return 0;
  if (const auto it = kindIndex_.find(shader); it != kindIndex_.end()) return it->second;
  if (std::find(reported_.begin(), reported_.end(), shader) == reported_.end()) {
    reported_.push_back(shader);
    LogWarning("unknown shader '" + shader + "' on '" + o.Path() + "'; drawn lit");
  }
  return 0;
}

Program* GLRenderer::StartMeshProgram(int kind) {
  std::unique_ptr<Program>& p = meshPrograms_[size_t(kind)];
  if (p) return p.get();
  p = std::make_unique<Program>();
  p->Start(MeshShaderSource(kinds_[size_t(kind)].fragment, options_.shadowMapSize > 0));
  p->startedFrame = frame_;
  return p.get();
}

Program* GLRenderer::MeshProgram(int kind) {
  Program* p = StartMeshProgram(kind);
  if (p->finished()) return p;
  std::string err;
  if (!p->Finish(&err)) LogError("mesh shader '" + kinds_[size_t(kind)].name + "' failed to build: " + err);
  p->Use();
  p->Set("uShadowMap", kShadowUnit);
  return p;
}

void GLRenderer::EnsureUiResources() {
  if (uiReady_) return;
  uiReady_ = true;
  std::string err;
  bool fontLoaded = true;
  if (TakePreparedUiAssets(options_.fontPath, &sprites_, &font_, &err)) {
    fontLoaded = err.empty();
  } else {
    sprites_.Build();
    fontLoaded = font_.Load(options_.fontPath, &err);
  }
  if (!fontLoaded) LogError(err + "; text is not drawn");
  CreateSpriteTexture();
  glGenTextures(1, &fontTex_);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_R8, FontAtlas::kSize, FontAtlas::kSize);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ClearUiTexture(fontTex_, 1, FontAtlas::kSize);
}

void GLRenderer::DrawOne(Program& p, const DrawItem& item) {
  p.Set("uModel", item.model);
  p.Set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(item.model))));
  p.Set("uColor", item.color);
  p.Set("uParams", item.params);
  p.Set("uParams2", item.params2);
  p.Set("uGlow", item.glow);
  p.Set("uBoundsMin", item.mesh->boundsMin);
  p.Set("uBoundsMax", item.mesh->boundsMax);
  p.Set("uFlatten", item.flatten);
  const bool twoSided = item.material->twoSided;
  if (twoSided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  // A mirroring scale turns the winding over.
  glFrontFace(glm::determinant(glm::mat3(item.model)) < 0.f ? GL_CCW : GL_CW);
  glBindVertexArray(item.mesh->vao);
  glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

// The items that reach into `clip`, in the frame's order.
void GLRenderer::DrawItems(const FramePlan& plan, const PixelRect& clip) {
  const LightSetup& light = plan.light;
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  Program* current = nullptr;
  bool blending = false;
  // Programs not yet built are started together before the first is used.
  for (const DrawItem& item : items_)
    if (item.rect.Overlaps(clip)) StartMeshProgram(item.kind);
  for (const DrawItem& item : items_) {
    if (!item.rect.Overlaps(clip)) continue;
    Program* p = MeshProgram(item.kind);
    if (p != current) {
      current = p;
      p->Use();
      p->Set("uViewProj", plan.viewProj);
      p->Set("uLightViewProj", plan.lightViewProj);
      p->Set("uLightDir", light.toLight);
      p->Set("uLightColor", light.color);
      p->Set("uShadowStrength", light.shadowStrength);
      p->Set("uNormalOffset", plan.texelWorld * 1.5f);
      p->Set("uShadowSpread", kShadowSpreadTexels / float(shadowSize_));
      p->Set("uSky", kSky);
      p->Set("uGround", kGround);
      p->Set("uCameraPos", plan.cameraPos);
      p->Set("uTime", plan.time);
    }
    if (item.transparent && !blending) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    DrawOne(*p, item);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CW);
}

namespace {

// How much nearer the eye a glow's depth is taken (world units): enough to
// show over the table an object stands on, little enough to stay behind
// what stands in front of it.
constexpr float kGlowPull = 0.3f;
// The glow's shells, inside out: of the widest, and of the glow's opacity.
struct GlowShell {
  float width, alpha;
};
constexpr GlowShell kGlowShells[] = {{0.16f, 0.95f}, {0.32f, 0.72f}, {0.5f, 0.5f},
                                     {0.68f, 0.32f}, {0.84f, 0.18f}, {1.f, 0.08f}};

// Width and opacity of a glow of strength `w`: both grow with it from
// nothing, so a glow easing in or out never pops.
float GlowReach(float w) {
  return 0.55f + 0.5f * std::min(w, 1.f);
}
float GlowOpacity(float w) {
  return std::min(1.f, 1.25f * w);
}

}  // namespace

// A soft glow around the silhouette of everything glowing (liquids, streams
// and puddles aside, which sit inside others), after the meshes: each mesh
// drawn again stretched in screen space about the centre of its own picture,
// by the same number of pixels on every side, in shells that fade outwards.
// The stencil keeps the glow off the objects themselves (a glass stays clear)
// and lets each pixel take one shell once.
void GLRenderer::DrawGlows(const FramePlan& plan, const PixelRect& clip) {
  struct Glowing {
    const DrawItem* item;
    Vec2 center, half;  // of the picture's box, in clip space
  };
  std::vector<Glowing> glowing;
  for (const DrawItem& item : items_) {
    if (item.glow.w <= 0.f || !item.material->glows || !item.rect.Overlaps(clip))
      continue;
    Vec2 lo(1e30f), hi(-1e30f);
    bool seen = true;
    for (int i = 0; i < 8 && seen; ++i) {
      const Vec3 c{(i & 1) ? item.mesh->boundsMax.x : item.mesh->boundsMin.x,
                   (i & 2) ? item.mesh->boundsMax.y : item.mesh->boundsMin.y,
                   (i & 4) ? item.mesh->boundsMax.z : item.mesh->boundsMin.z};
      const Vec4 p = plan.viewProj * (item.model * Vec4(c, 1.f));
      seen = p.w > 1e-3f;
      if (seen) lo = glm::min(lo, Vec2(p) / p.w), hi = glm::max(hi, Vec2(p) / p.w);
    }
    if (seen) glowing.push_back({&item, (lo + hi) * 0.5f, glm::max((hi - lo) * 0.5f, Vec2(1e-4f))});
  }
  if (glowing.empty()) return;
  glowProgram_.Use();
  glowProgram_.Set("uViewProj", plan.viewProj);
  glowProgram_.Set("uEye", plan.cameraPos);
  glDisable(GL_CULL_FACE);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xFF);
  auto draw = [&](const Glowing& g) {
    glowProgram_.Set("uModel", g.item->model);
    glowProgram_.Set("uCenter", g.center);
    glBindVertexArray(g.item->mesh->vao);
    glDrawElements(GL_TRIANGLES, g.item->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  };
  // The silhouettes, whole (hidden parts too), into the stencil only.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glowProgram_.Set("uStretch", Vec2(1.f));
  glowProgram_.Set("uPull", 0.f);
  for (const Glowing& g : glowing) draw(g);

  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_EQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glowProgram_.Set("uPull", kGlowPull);
  // Pixels to clip space: the same width on every side at any aspect.
  const float pixels = GlowPixels(plan.sceneWidth, plan.sceneHeight);
  const Vec2 perPixel(2.f / float(plan.sceneWidth), 2.f / float(plan.sceneHeight));
  for (const GlowShell& shell : kGlowShells)
    for (const Glowing& g : glowing) {
      const Vec4 glow = g.item->glow;
      const float width = pixels * shell.width * GlowReach(glow.w);
      glowProgram_.Set("uStretch", Vec2(1.f) + width * perPixel / g.half);
      glowProgram_.Set("uGlow", Vec4(glow.x, glow.y, glow.z, GlowOpacity(glow.w) * shell.alpha));
      draw(g);
    }
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
}

// ---------------------------------------------------------------- particles

void GLRenderer::UpdateParticles(World& world) {
  const float dt = world.clock().deltaTime;
  for (ParticleEffect* e : world.FindAll<ParticleEffect>()) {
    if (!e->enabled() || !e->object().activeInHierarchy()) continue;
    ParticleState& s = particles_[SlotKey(e->id())];
    // Hidden by a presentation: nothing drawn, and what it played meanwhile
    // is not emitted late when it shows again.
    if (DrawnAlpha(e->object()) <= 0.f) {
      s.system.Forget(e->plays);
      continue;
    }
    if (s.lastSeen + 1 != frame_) s.system.Clear();  // hidden meanwhile: start clean
    s.lastSeen = frame_;
    const bool same = s.styleJson == e->style;
    s.styleJson = e->style;  // shared: the next frame compares pointers
    if (!same) s.style = ParseParticleStyle(e->style);
    s.system.Update(s.style, e->playing, e->plays, e->object().transform().localToWorld(), dt);
  }
}

// The pixels an effect's live particles cover.
PixelRect GLRenderer::ParticleReach(const FramePlan& plan, const ParticleState& s) const {
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Particle& p : s.system.particles()) {
    const float r = 0.5f * std::max(p.size, s.style.sizeEnd) * 1.5f;  // turned corners reach further
    lo = glm::min(lo, p.position - Vec3(r)), hi = glm::max(hi, p.position + Vec3(r));
  }
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  return ProjectPoints(plan.viewProj, corners, 8, plan.sceneWidth, plan.sceneHeight, 2);
}

void GLRenderer::DrawParticles(const FramePlan& plan) {
  particleProgram_.Use();
  particleProgram_.Set("uViewProj", plan.viewProj);
  particleProgram_.Set("uRight", plan.cameraRight);
  particleProgram_.Set("uUp", plan.cameraUp);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (auto& [key, s] : particles_) {
    if (s.lastSeen != frame_ || s.system.particles().empty()) continue;
    scratch_.clear();
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const Particle& p : s.system.particles()) {
      const float k = std::clamp(p.age / p.life, 0.f, 1.f);
      const float size = p.size + (s.style.sizeEnd - p.size) * k;
      float alpha = p.color.a * std::min(1.f, (1.f - k) / 0.3f);
      if (!s.style.burst()) alpha *= std::min(1.f, k / 0.1f);
      for (const auto& c : corners)
        scratch_.insert(scratch_.end(), {p.position.x, p.position.y, p.position.z, c[0], c[1], p.color.r,
                                         p.color.g, p.color.b, alpha, size, p.angle});
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    glBlendFunc(GL_ONE, s.style.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    particleProgram_.Set("uSquare", s.style.square ? 1.f : 0.f);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(scratch_.size() / 11));
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- UI

// One upload per canvas, then one draw per run of vertices of the same shader
// family, in order.
void GLRenderer::DrawUiVertices(const std::vector<UiVertex>& vertices, const Mat4& transform) {
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(UiVertex)), vertices.data(),
               GL_STREAM_DRAW);
  size_t start = 0;
  while (start < vertices.size()) {
    const int family = UiFamily(int(vertices[start].shape.x));
    size_t end = start + 1;
    while (end < vertices.size() && UiFamily(int(vertices[end].shape.x)) == family) ++end;
    Program& p = uiPrograms_[family];
    p.Use();
    p.Set("uTransform", transform);
    glDrawArrays(GL_TRIANGLES, GLint(start), GLsizei(end - start));
    start = end;
  }
}

// The frame's UI batches, with the glyphs their texts need baked, and the
// overlay at the start of the screen UI folded into the plan's tint. The
// world's canvases (the badges) are laid out only when the 3D shows.
void GLRenderer::CollectFrameUi(World& world, FramePlan& plan) {
  EnsureUiResources();
  std::vector<std::string> unknown;
  UiSources sources{&sprites_, &font_, plan.cameraPos, &unknown};
  sources.worldCanvases = false;
  plan.ui = CollectUi(world, sources);
  plan.tint = FoldLeadingScreenTint(plan.ui, plan.width, plan.height);
  if (plan.sceneVisible()) {
    sources.screenCanvases = false, sources.worldCanvases = true;
    std::vector<UiCanvasBatch> worldUi = CollectUi(world, sources);
    std::move(worldUi.begin(), worldUi.end(), std::back_inserter(plan.ui));
  }
  NoteFontChanges();
  NoteSpriteChanges();
  for (const std::string& name : unknown)
    if (std::find(reported_.begin(), reported_.end(), "sprite:" + name) == reported_.end()) {
      reported_.push_back("sprite:" + name);
      LogWarning("unknown sprite '" + name + "'; drawn as a plain rectangle");
    }
}

// Adds the atlas's new texels to those the next upload sends.
void GLRenderer::NoteSpriteChanges() {
  const SpriteCell r = sprites_.TakeChanged();
  if (r.w <= 0 || r.h <= 0) return;
  SpriteCell& u = spritesChanged_;
  if (u.w <= 0 || u.h <= 0) {
    u = r;
    return;
  }
  const int x0 = std::min(u.x, r.x), y0 = std::min(u.y, r.y);
  const int x1 = std::max(u.x + u.w, r.x + r.w), y1 = std::max(u.y + u.h, r.y + r.h);
  u = {x0, y0, x1 - x0, y1 - y0};
}

// The atlas's texture, every level cleared on the GPU (no upload): its icons
// are uploaded as they are rasterised (UploadSprites).
void GLRenderer::CreateSpriteTexture() {
  glGenTextures(1, &spriteTex_);
  glBindTexture(GL_TEXTURE_2D, spriteTex_);
  // Storage for every level at once: a driver that keeps textures in
  // memory holds the chain once.
  const int levels = int(sprites_.levels().size());
  glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, SpriteAtlas::kSize, SpriteAtlas::kSize);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ClearUiTexture(spriteTex_, levels, SpriteAtlas::kSize);
  spritesChanged_ = sprites_.TakeChanged();
}

// The texels of the icons rasterised since the last upload, on every level;
// once every icon is drawn and uploaded the CPU copy goes.
void GLRenderer::UploadSprites() {
  const SpriteCell r = spritesChanged_;
  spritesChanged_ = {};
  if (r.w > 0 && r.h > 0 && sprites_.built()) {
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    for (size_t level = 0; level < sprites_.levels().size(); ++level) {
      if (level > 0) x0 /= 2, y0 /= 2, x1 = (x1 + 1) / 2, y1 = (y1 + 1) / 2;
      glPixelStorei(GL_UNPACK_ROW_LENGTH, SpriteAtlas::kSize >> level);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
      glTexSubImage2D(GL_TEXTURE_2D, GLint(level), x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                      sprites_.levels()[level].data());
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  if (sprites_.complete() && sprites_.built()) sprites_.ReleasePixels();
}

// Adds the font atlas's new rows to those the next upload sends.
void GLRenderer::NoteFontChanges() {
  int first = 0, end = 0;
  if (!font_.TakeChanged(&first, &end) || end <= first) return;
  fontRows_[0] = fontRows_[1] > fontRows_[0] ? std::min(fontRows_[0], first) : first;
  fontRows_[1] = std::max(fontRows_[1], end);
}

// The rows of the font atlas that new glyphs changed.
void GLRenderer::UploadFont() {
  if (fontRows_[1] <= fontRows_[0] || !font_.loaded()) return;
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, fontRows_[0], FontAtlas::kSize, fontRows_[1] - fontRows_[0], GL_RED,
                  GL_UNSIGNED_BYTE, font_.pixels().data() + size_t(fontRows_[0]) * FontAtlas::kSize);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  fontRows_[0] = fontRows_[1] = 0;
}

// World canvases go into the 3D (depth-tested, far to near; those that reach
// into `clip`), the ones brought to the front last and over everything, so
// not even their own prop hides them; the screen's are drawn over the
// picture at full resolution, in order.
void GLRenderer::DrawUiBatches(const FramePlan& plan, bool worldSpace, const PixelRect* clip) {
  const bool any = std::any_of(plan.ui.begin(), plan.ui.end(),
                               [&](const UiCanvasBatch& b) { return b.worldSpace == worldSpace; });
  if (!any) return;
  glActiveTexture(GL_TEXTURE0 + kSpriteUnit);
  glBindTexture(GL_TEXTURE_2D, spriteTex_);
  glActiveTexture(GL_TEXTURE0 + kFontUnit);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  if (worldSpace)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  // Screen pixels (origin top-left, y down) to clip space.
  const Mat4 screen = glm::translate(Mat4(1.f), Vec3(-1.f, 1.f, 0.f)) *
                      glm::scale(Mat4(1.f), Vec3(2.f / float(plan.width), -2.f / float(plan.height), 1.f));
  for (size_t i = 0; i < plan.ui.size(); ++i) {
    const UiCanvasBatch& b = plan.ui[i];
    if (b.worldSpace != worldSpace || (clip && !plan.uiRects[i].Overlaps(*clip))) continue;
    if (worldSpace && b.front) glDisable(GL_DEPTH_TEST);
    DrawUiVertices(b.vertices, worldSpace ? plan.viewProj : screen);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace tare::render
