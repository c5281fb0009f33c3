// The GL ES 3.0 renderer (the WebGL2 subset, so the same code serves the
// desktop, headless EGL and the browser).
//
// A frame is planned first: the draw list, the light, the UI batches, and a
// signature of everything that decides the picture. A plan whose signature
// matches the last drawn picture is not drawn again. Otherwise: the shadow
// map, then the 3D (meshes opaque then liquids then transparent far to near,
// particles, world-space canvases) into a framebuffer at the resolution
// scale, scaled with linear filtering, and copied onto the output, tinted
// there by a folded overlay; then the screen UI on top at full resolution. The output is the
// window's framebuffer when presenting, else the renderer's own, which
// captures always draw into and read back.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <GLES3/gl3.h>

#include "engine/core/Log.h"
#include "engine/render/GLLocal.h"
#include "engine/time/Time.h"

namespace tare {
namespace render {

namespace {

using SteadyClock = std::chrono::steady_clock;

// An RGBA8 render target of w x h, clamped at its edges, read with `filter`.
void SizeColorTexture(GLuint tex, int w, int h, GLint filter) {
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

bool GLRenderer::Init(std::string* error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos) {
    // WebGL 2 reports "OpenGL ES 3.0 (WebGL 2.0 ...)"; anything else lacks the subset.
    if (error)
      *error = std::string("the GL context is not OpenGL ES 3 (") + (version ? version : "none") + ")";
    return false;
  }
  std::string bakeError;
  if (!options_.bakedOcclusion.empty() && !baked_.Load(options_.bakedOcclusion, &bakeError))
    LogWarning(bakeError + "; meshes bake their own occlusion");
  AddMaterialKind(LitMaterial());  // index 0: the default
  AddMaterialKind(UnlitMaterial());
  // Every program is started before any is asked about, so their compiles
  // overlap wherever the driver can. The 3D's wait for the first picture
  // that shows it, or for the hidden 3D made ahead, unless the driver builds
  // them elsewhere anyway.
  for (int f = 0; f < kUiFamilies; ++f) uiPrograms_[f].Start(UiShaderSource(f));
  if (options_.startEveryProgram) StartScenePrograms();
  shadowSize_ = std::max(1, options_.shadowMapSize);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glClearDepthf(1.f);
  glClear(GL_DEPTH_BUFFER_BIT);
  glGenRenderbuffers(1, &restDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, restDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_);
  glGenFramebuffers(1, &restFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, restFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, restDepth_);
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const GLsizei stride = sizeof(UiVertex);
  const GLint sizes[] = {3, 4, 2, 4, 4};
  const size_t offsets[] = {offsetof(UiVertex, position), offsetof(UiVertex, color), offsetof(UiVertex, uv),
                            offsetof(UiVertex, shape), offsetof(UiVertex, cell)};
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsets[i]));
  }
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLint psizes[] = {3, 2, 4, 2};
  size_t offset = 0;
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, psizes[i], GL_FLOAT, GL_FALSE, 11 * sizeof(float),
                          reinterpret_cast<void*>(offset));
    offset += size_t(psizes[i]) * sizeof(float);
  }
  glGenVertexArrays(1, &emptyVao_);
  glBindVertexArray(0);
  return true;
}

// Waits once for the programs Init started (the screen UI's, and the 3D's
// when they were started); a failure is kept and told again to every later
// caller, and nothing is drawn.
bool GLRenderer::FinishPrograms(std::string* error) {
  if (!programsFinished_) {
    programsFinished_ = true;
    for (int f = 0; f < kUiFamilies; ++f)
      if (programError_.empty()) uiPrograms_[f].Finish(&programError_);
    if (programError_.empty()) {
      for (int f = 0; f < kUiFamilies; ++f) {
        uiPrograms_[f].Use();
        uiPrograms_[f].Set("uSprites", kSpriteUnit);
        uiPrograms_[f].Set("uFont", kFontUnit);
      }
      glUseProgram(0);
    } else {
      LogError("the renderer's programs did not build: " + programError_ + "; nothing is drawn");
    }
  }
  if (programError_.empty() && scenePrograms_ == ProgramsState::Started) ScenePrograms();
  if (!programError_.empty() && error) *error = programError_;
  return programError_.empty();
}

// The 3D's own programs: the shadow map's, the particles', the copy to the
// screen and the glow's.
void GLRenderer::StartScenePrograms() {
  if (scenePrograms_ != ProgramsState::None) return;
  scenePrograms_ = ProgramsState::Started;
  shadowProgram_.Start(ShadowShaderSource());
  particleProgram_.Start(ParticleShaderSource());
  compositeProgram_.Start(CompositeShaderSource());
  glowProgram_.Start(GlowShaderSource());
  for (Program* p : {&shadowProgram_, &particleProgram_, &compositeProgram_, &glowProgram_})
    p->startedFrame = frame_;
}

// Whether the 3D's programs are built (started and waited for here if they
// were not); a failure is told once and the 3D is not drawn.
bool GLRenderer::ScenePrograms() {
  StartScenePrograms();
  if (scenePrograms_ == ProgramsState::Started) {
    std::string err;
    Program* programs[] = {&shadowProgram_, &particleProgram_, &compositeProgram_, &glowProgram_};
    bool built = true;
    for (Program* p : programs) built = built && p->Finish(&err);
    scenePrograms_ = built ? ProgramsState::Built : ProgramsState::Failed;
    if (built) {
      compositeProgram_.Use();
      compositeProgram_.Set("uScene", kSceneUnit);
      glUseProgram(0);
    } else {
      LogError("the 3D's programs did not build: " + err + "; the 3D is not drawn");
    }
  }
  return scenePrograms_ == ProgramsState::Built;
}

GLRenderer::~GLRenderer() {
  slots_.clear();
  shared_.clear();
  const GLuint textures[] = {shadowTex_, spriteTex_, fontTex_, sceneTex_, pictureTex_};
  glDeleteTextures(GLsizei(std::size(textures)), textures);
  const GLuint fbos[] = {fbo_, shadowFbo_, sceneFbo_, pictureFbo_, restFbo_};
  glDeleteFramebuffers(GLsizei(std::size(fbos)), fbos);
  const GLuint rbs[] = {colorRb_, sceneDepth_, restDepth_};
  glDeleteRenderbuffers(GLsizei(std::size(rbs)), rbs);
  const GLuint vaos[] = {uiVao_, particleVao_, emptyVao_};
  glDeleteVertexArrays(3, vaos);
  const GLuint vbos[] = {uiVbo_, particleVbo_};
  glDeleteBuffers(2, vbos);
}

// ---------------------------------------------------------------- targets

// The 3D's target: a colour texture (scaled onto the output), depth and a
// stencil (which keeps a glow off the objects it surrounds).
// True when it was made anew (it holds nothing yet).
bool GLRenderer::EnsureScene(int w, int h) {
  if (w == sceneWidth_ && h == sceneHeight_ && sceneFbo_) return false;
  sceneWidth_ = w;
  sceneHeight_ = h;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneTex_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  SizeColorTexture(sceneTex_, w, h, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  return true;
}

// The 3D scaled up to the screen's size (a scale below 1). True when made anew.
bool GLRenderer::EnsurePicture(int w, int h) {
  if (w == pictureWidth_ && h == pictureHeight_ && pictureFbo_) return false;
  pictureWidth_ = w;
  pictureHeight_ = h;
  if (!pictureFbo_) {
    glGenFramebuffers(1, &pictureFbo_);
    glGenTextures(1, &pictureTex_);
  }
  SizeColorTexture(pictureTex_, w, h, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureTex_, 0);
  return true;
}

// The renderer's own full-size output (captures, unpresented runs).
void GLRenderer::EnsureOutput(int w, int h) {
  if (w == width_ && h == height_ && fbo_) return;
  width_ = w;
  height_ = h;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
}

// ---------------------------------------------------------------- frame

void GLRenderer::Purge() {
  if (frame_ % 120 != 0) return;
  for (auto it = slots_.begin(); it != slots_.end();)
    it = it->second.lastSeen + 60 < frame_ ? slots_.erase(it) : std::next(it);
  for (auto it = shared_.begin(); it != shared_.end();)
    it = it->second.mesh && it->second.mesh.use_count() == 1 ? shared_.erase(it) : std::next(it);
  for (auto it = particles_.begin(); it != particles_.end();)
    it = it->second.lastSeen + 60 < frame_ ? particles_.erase(it) : std::next(it);
}

// A fixed scale, or one from the pixel count that follows the time between
// drawn frames when adaptive; a new screen size starts over.
void GLRenderer::ChooseScale(const Screen& screen) {
  const bool automatic = options_.resolutionScale <= 0.f;
  if (screen.width != scaledFor_.width || screen.height != scaledFor_.height) {
    scaledFor_ = screen;
    scale_.Reset(automatic ? ResolutionScale::ForPixels(screen.width, screen.height)
                           : options_.resolutionScale);
  }
  if (!automatic || !options_.adaptiveScale) return;
  const SteadyClock::time_point now = SteadyClock::now();
  // Only the time between two drawn frames says how long a frame takes.
  if (drewLast_ && lastDrawn_ != SteadyClock::time_point{})
    scale_.Update(std::chrono::duration<double>(now - lastDrawn_).count());
  lastDrawn_ = now;
}

void GLRenderer::Plan(World& world, FramePlan& plan) {
  const Screen& screen = world.screen();
  plan.width = std::max(1, screen.width);
  plan.height = std::max(1, screen.height);
  plan.scale = scale_.value();
  plan.sceneWidth = std::max(1, int(float(plan.width) * plan.scale + 0.5f));
  plan.sceneHeight = std::max(1, int(float(plan.height) * plan.scale + 0.5f));
  Camera* cam = MainCamera(world);
  plan.haveCamera = cam != nullptr;
  items_.clear();
  if (cam) {
    // The camera as drawn (a presentation may shake or turn it).
    const Mat4 view = DrawnView(*cam);
    plan.cameraPos = DrawnPosition(cam->object());
    plan.cameraRight = Vec3(view[0][0], view[1][0], view[2][0]);
    plan.cameraUp = Vec3(view[0][1], view[1][1], view[2][1]);
    plan.background = cam->background;
    const Mat4 proj =
        glm::perspectiveLH_NO(cam->fieldOfView * kDegToRad, cam->aspect(), cam->nearClip, cam->farClip);
    plan.viewProj = proj * view;
  } else {
    plan.background = Color(0.1f, 0.1f, 0.12f, 1.f);
  }
  plan.time = float(world.clock().time);
  CollectFrameUi(world, plan);
  // Under an opaque overlay (the loading panel) nothing of the 3D is drawn,
  // so none of it is gathered: its meshes are made a few at a time instead.
  if (plan.sceneVisible()) {
    Gather(world, plan.cameraPos);
    plan.light = FindLight(world);
  }
  LookAndReach(plan);
  PlanShadow(plan);
  plan.sceneHash = SceneHash(plan);
  plan.signature = Signature(plan);
}

uint64_t GLRenderer::SceneHash(const FramePlan& plan) {
  Hasher scene;
  scene.Value(plan.sceneWidth), scene.Value(plan.sceneHeight), scene.Value(plan.viewProj);
  scene.Value(plan.cameraPos), scene.Value(plan.background), scene.Value(plan.light);
  scene.Value(plan.lightViewProj), scene.Value(plan.texelWorld);
  return scene.value();
}

// The hidden 3D drawn ahead into the kept picture, a piece a frame: its
// shadow map; one pixel of one item of each way of drawing it takes (its
// kind, and whether it blends), so a driver that builds what it draws with
// at the first draw (a browser's software GL) builds one a frame; bands of
// the picture; then its scaled copy. The reveal then finds every pipeline
// built and the picture there and draws only what changed meanwhile, and no
// frame of the hiding panel's animation carries the whole of it. Starts once
// the meshes are made and the programs built, again after the 3D showed.
void GLRenderer::DrawHidden(World& world) {
  const int samples = int(hiddenSamples_.size());
  if (hiddenStage_ > 0 && hiddenStage_ > samples + kHiddenBands + 1) return;
  if (hiddenStage_ == 0) {
    hiddenPlan_ = plan_;
    Gather(world, hiddenPlan_.cameraPos);
    hiddenPlan_.light = FindLight(world);
    // The world's canvases too (the badges), their glyphs uploaded first.
    UiSources sources{&sprites_, &font_, hiddenPlan_.cameraPos, nullptr};
    sources.screenCanvases = false;
    std::vector<UiCanvasBatch> worldUi = CollectUi(world, sources);
    std::move(worldUi.begin(), worldUi.end(), std::back_inserter(hiddenPlan_.ui));
    NoteFontChanges();
    NoteSpriteChanges();
    UploadFont();
    UploadSprites();
    LookAndReach(hiddenPlan_);
    PlanShadow(hiddenPlan_);
    hiddenPlan_.sceneHash = SceneHash(hiddenPlan_);
    hiddenItems_ = items_;
    hiddenSamples_.clear();
    std::vector<std::pair<int, bool>> ways;
    for (size_t i = 0; i < hiddenItems_.size(); ++i) {
      const std::pair<int, bool> way{hiddenItems_[i].kind, hiddenItems_[i].transparent};
      if (hiddenItems_[i].rect.empty() || std::find(ways.begin(), ways.end(), way) != ways.end()) continue;
      ways.push_back(way);
      hiddenSamples_.push_back(i);
    }
    DrawShadowMap(hiddenPlan_);
    EnsureScene(hiddenPlan_.sceneWidth, hiddenPlan_.sceneHeight);
    sceneValid_ = false;
  } else if (hiddenStage_ <= samples) {
    const DrawItem& item = hiddenItems_[hiddenSamples_[size_t(hiddenStage_ - 1)]];
    items_ = {item};
    DrawScene(hiddenPlan_, {{item.rect.x0, item.rect.y0, item.rect.x0 + 1, item.rect.y0 + 1}});
  } else if (hiddenStage_ <= samples + kHiddenBands) {
    items_ = hiddenItems_;
    const int band = hiddenStage_ - samples, h = hiddenPlan_.sceneHeight;
    DrawScene(hiddenPlan_, {{0, h * (band - 1) / kHiddenBands, hiddenPlan_.sceneWidth, h * band / kHiddenBands}});
  } else {
    // What the kept picture holds now: the reveal compares with it.
    items_ = hiddenItems_;
    ChangedRects(hiddenPlan_, true);
    sceneValid_ = true;
    sceneHash_ = hiddenPlan_.sceneHash;
    if (hiddenPlan_.sceneWidth != hiddenPlan_.width || hiddenPlan_.sceneHeight != hiddenPlan_.height) {
      EnsurePicture(hiddenPlan_.width, hiddenPlan_.height);
      Upscale(hiddenPlan_, {{0, 0, hiddenPlan_.sceneWidth, hiddenPlan_.sceneHeight}});
      pictureValid_ = true;
    }
    hiddenItems_.clear();
  }
  items_.clear();
  ++hiddenStage_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glFlush();
}

// The changed rects of the kept 3D target, each cleared and drawn again in
// full (every item that reaches into it, in the frame's order), so that its
// pixels are what a whole new picture would hold there.
void GLRenderer::DrawScene(const FramePlan& plan, const std::vector<PixelRect>& rects) {
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glViewport(0, 0, plan.sceneWidth, plan.sceneHeight);
  glEnable(GL_SCISSOR_TEST);
  for (const PixelRect& r : rects) {
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glClearColor(plan.background.r, plan.background.g, plan.background.b, 1.f);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    DrawItems(plan, r);
    DrawGlows(plan, r);
    DrawParticles(plan);
    DrawUiBatches(plan, true, &r);
  }
  glDisable(GL_SCISSOR_TEST);
}

// The changed rects of the 3D, scaled up with linear filtering into the kept
// full-size picture (with a margin for the filter's reach).
void GLRenderer::Upscale(const FramePlan& plan, const std::vector<PixelRect>& rects) {
  glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
  glViewport(0, 0, plan.width, plan.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0 + kSceneUnit);
  glBindTexture(GL_TEXTURE_2D, sceneTex_);
  compositeProgram_.Use();
  compositeProgram_.Set("uMul", 1.f);
  compositeProgram_.Set("uAdd", Vec3(0.f));
  glBindVertexArray(emptyVao_);
  const float k = float(plan.width) / float(plan.sceneWidth);
  const int pad = int(std::ceil(k)) + 1;
  for (const PixelRect& r : rects) {
    const int x0 = std::max(0, int(std::floor(float(r.x0) * k)) - pad);
    const int y0 = std::max(0, int(std::floor(float(r.y0) * k)) - pad);
    const int x1 = std::min(plan.width, int(std::ceil(float(r.x1) * k)) + pad);
    const int y1 = std::min(plan.height, int(std::ceil(float(r.y1) * k)) + pad);
    if (x1 <= x0 || y1 <= y0) continue;
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glDisable(GL_SCISSOR_TEST);
}

// The kept picture onto the output, texel for texel. Drawn as a textured
// triangle rather than blitted: a blit from a picture kept since an earlier
// frame into a browser's canvas came out black on some WebGL stacks.
void GLRenderer::CopyPicture(const FramePlan& plan, GLuint texture, GLuint output) {
  glBindFramebuffer(GL_FRAMEBUFFER, output);
  glViewport(0, 0, plan.width, plan.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0 + kSceneUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
  compositeProgram_.Use();
  // The folded overlay: the kept picture stays as the 3D was drawn, so a new
  // tint (the overlay fading) costs this copy, not a new 3D.
  compositeProgram_.Set("uMul", plan.tint.mul);
  compositeProgram_.Set("uAdd", plan.tint.add);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Not left bound: the 3D draws into these textures' framebuffers next frame.
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GLRenderer::Execute(const FramePlan& plan, GLuint output) {
  UploadFont();
  UploadSprites();
  if (plan.sceneVisible() && ScenePrograms()) {
    const bool fresh = EnsureScene(plan.sceneWidth, plan.sceneHeight);
    const bool everything = fresh || !sceneValid_ || plan.sceneHash != sceneHash_;
    DrawShadowMap(plan);
    const std::vector<PixelRect> rects = ChangedRects(plan, everything);
    DrawScene(plan, rects);
    sceneValid_ = true;
    sceneHash_ = plan.sceneHash;
    GLuint source = sceneTex_;
    if (plan.sceneWidth != plan.width || plan.sceneHeight != plan.height) {
      const bool whole = EnsurePicture(plan.width, plan.height) || !pictureValid_ || everything;
      Upscale(plan, whole ? std::vector<PixelRect>{{0, 0, plan.sceneWidth, plan.sceneHeight}} : rects);
      pictureValid_ = true;
      source = pictureTex_;
    } else {
      pictureValid_ = false;
    }
    CopyPicture(plan, source, output);
  } else {
    // Nothing of the 3D shows: the background under the overlay. The kept
    // picture stays with what it was drawn from, so the 3D's next showing
    // draws only what changed since.
    glBindFramebuffer(GL_FRAMEBUFFER, output);
    const Vec3 c = Vec3(plan.background) * plan.tint.mul + plan.tint.add;
    glClearColor(c.r, c.g, c.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (hiddenStage_ > 0 && !outputWarmed_ && sceneValid_ && ScenePrograms()) WarmOutput(plan, output);
  }
  glViewport(0, 0, plan.width, plan.height);
  DrawUiBatches(plan, false);
  glBindVertexArray(0);
}

void GLRenderer::Draw(World& world) {
  world_ = &world;
  ++frame_;
  UpdateParticles(world);
  Purge();
  drewLast_ = false;
  if (options_.drawOnCapture || !FinishPrograms(nullptr)) return;
  ChooseScale(world.screen());
  Plan(world, plan_);
  if (plan_.haveCamera && !plan_.sceneVisible()) {
    if (Warm(world)) DrawHidden(world);
  } else {
    hiddenStage_ = 0;
    outputWarmed_ = false;
  }
  if (options_.skipUnchanged && !invalid_ && plan_.signature == drawnSignature_) return;
  if (!options_.present) EnsureOutput(plan_.width, plan_.height);
  Execute(plan_, options_.present ? GLuint(options_.presentFramebuffer) : fbo_);
  drawnSignature_ = plan_.signature;
  invalid_ = false;
  drewLast_ = true;
  ++framesDrawn_;
}

// Under the overlay, once the hidden 3D is drawn: its copy and every family
// of the screen UI drawn once onto the output, so the reveal builds nothing.
// The copy takes one pixel, which the overlay's tint makes the cleared
// colour; the UI's are clear.
void GLRenderer::WarmOutput(const FramePlan& plan, GLuint output) {
  outputWarmed_ = true;
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  CopyPicture(plan, pictureValid_ ? pictureTex_ : sceneTex_, output);
  glDisable(GL_SCISSOR_TEST);
  std::vector<UiVertex> clear;
  for (const SpriteMode mode : {SpriteMode::Solid, SpriteMode::Rounded, SpriteMode::Ellipse, SpriteMode::Atlas,
                                SpriteMode::Text}) {
    UiVertex v;
    v.shape = Vec4(float(mode), 0.f, 1.f, 1.f);
    for (const Vec3& p : {Vec3(0.f), Vec3(1.f, 0.f, 0.f), Vec3(0.f, 1.f, 0.f)}) {
      v.position = p;
      clear.push_back(v);
    }
  }
  UiCanvasBatch batch;
  batch.vertices = std::move(clear);
  FramePlan warm = plan;
  warm.ui = {std::move(batch)};
  DrawUiBatches(warm, false);
}

// Draws the current frame into the renderer's own output and reads it back.
bool GLRenderer::Capture(const std::string& pngPath, std::string* error) {
  if (!world_) {
    if (error) *error = "no frame has been drawn yet";
    return false;
  }
  if (!FinishPrograms(error)) return false;
  if (options_.drawOnCapture) ChooseScale(world_->screen());
  FramePlan plan;
  Plan(*world_, plan);
  // A picture's icons are exactly those of the whole atlas, down to the
  // smallest mipmap levels that also reach their neighbours.
  sprites_.RasteriseAll();
  NoteSpriteChanges();
  EnsureOutput(plan.width, plan.height);
  Execute(plan, fbo_);
  // The window's picture was not touched; a later unchanged frame still
  // matches it. Read row by row into the rows as the PNG keeps them (top row first, a
  // byte before each for its filter), so the picture is held once.
  const size_t stride = size_t(width_) * 4 + 1;
  std::vector<uint8_t> rows(stride * size_t(height_));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (int y = 0; y < height_; ++y)
    glReadPixels(0, height_ - 1 - y, width_, 1, GL_RGBA, GL_UNSIGNED_BYTE, &rows[size_t(y) * stride + 1]);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (int y = 0; y < height_; ++y)  // captures are opaque
    for (size_t i = 4; i < stride; i += 4) rows[size_t(y) * stride + i] = 255;
  return WritePngRows(pngPath, width_, height_, rows, error);
}

}  // namespace render

std::unique_ptr<Renderer> StartGLRenderer(const GLRendererOptions& options, std::string* error) {
  auto r = std::make_unique<render::GLRenderer>(options);
  if (!r->Init(error)) return nullptr;
  return r;
}

bool FinishGLRenderer(Renderer& renderer, std::string* error) {
  auto* gl = dynamic_cast<render::GLRenderer*>(&renderer);
  return !gl || gl->FinishPrograms(error);
}

std::unique_ptr<Renderer> CreateGLRenderer(const GLRendererOptions& options, std::string* error) {
  std::unique_ptr<Renderer> r = StartGLRenderer(options, error);
  if (!r || !FinishGLRenderer(*r, error)) return nullptr;
  return r;
}

}  // namespace tare
