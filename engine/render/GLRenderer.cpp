// The GL ES 3.0 renderer (the WebGL2 subset, so the same code serves the
// desktop, headless EGL and the browser). Each frame: a shadow map of the
// directional light, the meshes (opaque, then liquids, then transparent far to
// near), particles, world-space canvases, then the screen UI on top. It draws
// into a framebuffer of its own at the world's screen size; a window gets a
// copy (present), a capture reads it back.

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GLLocal.h"
#include "engine/time/Time.h"

namespace tare {
namespace render {

bool GLRenderer::Init(std::string* error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos) {
    // WebGL 2 reports "OpenGL ES 3.0 (WebGL 2.0 ...)"; anything else lacks the subset.
    if (error)
      *error = std::string("the GL context is not OpenGL ES 3 (") + (version ? version : "none") + ")";
    return false;
  }
  std::string err;
  if (!shadowProgram_.Build(ShadowShaderSource(), &err) ||
      !particleProgram_.Build(ParticleShaderSource(), &err) ||
      !outlineProgram_.Build(OutlineShaderSource(), &err)) {
    if (error) *error = err;
    return false;
  }
  for (int f = 0; f < kUiFamilies; ++f) {
    if (!uiPrograms_[f].Build(UiShaderSource(f), &err)) {
      if (error) *error = err;
      return false;
    }
    uiPrograms_[f].Use();
    uiPrograms_[f].Set("uSprites", kSpriteUnit);
    uiPrograms_[f].Set("uFont", kFontUnit);
  }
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
  glBindVertexArray(0);
  return true;
}

GLRenderer::~GLRenderer() {
  slots_.clear();
  shared_.clear();
  const GLuint textures[] = {shadowTex_, spriteTex_, fontTex_};
  glDeleteTextures(3, textures);
  const GLuint fbos[] = {fbo_, shadowFbo_};
  glDeleteFramebuffers(2, fbos);
  const GLuint rbs[] = {colorRb_, depthRb_};
  glDeleteRenderbuffers(2, rbs);
  const GLuint vaos[] = {uiVao_, particleVao_};
  glDeleteVertexArrays(2, vaos);
  const GLuint vbos[] = {uiVbo_, particleVbo_};
  glDeleteBuffers(2, vbos);
}

void GLRenderer::EnsureTarget(int w, int h) {
  if (w == width_ && h == height_ && fbo_) return;
  width_ = w;
  height_ = h;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  haveFrame_ = false;
}

// ---------------------------------------------------------------- frame

void GLRenderer::Purge() {
  if (frame_ % 120 != 0) return;
  for (auto it = slots_.begin(); it != slots_.end();)
    it = it->second.lastSeen + 60 < frame_ ? slots_.erase(it) : std::next(it);
  for (auto it = shared_.begin(); it != shared_.end();)
    it = it->second && it->second.use_count() == 1 ? shared_.erase(it) : std::next(it);
  for (auto it = particles_.begin(); it != particles_.end();)
    it = it->second.lastSeen + 60 < frame_ ? particles_.erase(it) : std::next(it);
}

void GLRenderer::Render(World& world) {
  const Screen& screen = world.screen();
  EnsureTarget(std::max(1, screen.width), std::max(1, screen.height));
  Camera* cam = MainCamera(world);
  const Vec3 cameraPos = cam ? DrawnPosition(cam->object()) : Vec3(0.f);
  Mat4 viewProj(1.f);
  if (cam) {
    Gather(world, cameraPos);
    const LightSetup light = FindLight(world);
    float texelWorld = 0.f;
    const Mat4 lightViewProj = ShadowPass(light, &texelWorld);
    const Mat4 proj =
        glm::perspectiveLH_NO(cam->fieldOfView * kDegToRad, cam->aspect(), cam->nearClip, cam->farClip);
    viewProj = proj * DrawnView(*cam);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(cam->background.r, cam->background.g, cam->background.b, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawItems(viewProj, lightViewProj, light, cameraPos, texelWorld, float(world.clock().time));
    DrawOutlines(viewProj);
    DrawParticles(viewProj, *cam);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(0.1f, 0.1f, 0.12f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  DrawUi(world, viewProj, cameraPos, cam != nullptr);
  glBindVertexArray(0);
  haveFrame_ = true;
}

void GLRenderer::Draw(World& world) {
  world_ = &world;
  ++frame_;
  UpdateParticles(world);
  Purge();
  if (options_.drawOnCapture) return;
  Render(world);
  if (!options_.present) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GLRenderer::Capture(const std::string& pngPath, std::string* error) {
  if (options_.drawOnCapture && world_) Render(*world_);
  if (!haveFrame_) {
    if (error) *error = "no frame has been drawn yet";
    return false;
  }
  std::vector<uint8_t> pixels(size_t(width_) * size_t(height_) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL rows run bottom-up; PNG rows top-down. Captures are opaque.
  std::vector<uint8_t> flipped(pixels.size());
  const size_t row = size_t(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::copy_n(&pixels[size_t(height_ - 1 - y) * row], row, &flipped[size_t(y) * row]);
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return WritePng(pngPath, width_, height_, flipped, error);
}

}  // namespace render

std::unique_ptr<Renderer> CreateGLRenderer(const GLRendererOptions& options, std::string* error) {
  auto r = std::make_unique<render::GLRenderer>(options);
  if (!r->Init(error)) return nullptr;
  return r;
}

}  // namespace tare
