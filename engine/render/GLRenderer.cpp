// The GL ES 3.0 renderer (the WebGL2 subset, so the same code serves the
// desktop, headless EGL and the browser). Each frame: a shadow map of the
// directional light, the meshes (opaque, then liquids, then transparent far to
// near), particles, world-space canvases, then the screen UI on top. It draws
// into a framebuffer of its own at the world's screen size; a window gets a
// copy (present), a capture reads it back.

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"

namespace tare {
namespace render {
namespace {

// ---------------------------------------------------------------- programs

GLuint CompileShader(GLenum type, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  glDeleteShader(s);
  return 0;
}

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (id_) glDeleteProgram(id_);
  }
  bool Build(const ShaderSource& src, std::string* error) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, src.vertex, error);
    GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, src.fragment, error) : 0;
    if (!fs) {
      if (vs) glDeleteShader(vs);
      return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    *error = std::string("shader link: ") + log;
    return false;
  }
  void Use() const { glUseProgram(id_); }
  GLint Loc(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    return locations_[name] = glGetUniformLocation(id_, name);
  }
  void Set(const char* n, float v) { glUniform1f(Loc(n), v); }
  void Set(const char* n, int v) { glUniform1i(Loc(n), v); }
  void Set(const char* n, Vec2 v) { glUniform2fv(Loc(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, Vec3 v) { glUniform3fv(Loc(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, Vec4 v) { glUniform4fv(Loc(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, const glm::mat3& m) { glUniformMatrix3fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m)); }
  void Set(const char* n, const Mat4& m) { glUniformMatrix4fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m)); }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

// ---------------------------------------------------------------- meshes

struct GpuVertex {
  float position[3];
  float normal[3];
  float color[4];
};

void FillVertices(const std::vector<MeshVertex>& in, std::vector<GpuVertex>* out) {
  out->resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const MeshVertex& v = in[i];
    (*out)[i] = {{v.position.x, v.position.y, v.position.z},
                 {v.normal.x, v.normal.y, v.normal.z},
                 {v.color.r, v.color.g, v.color.b, v.color.a}};
  }
}

// A mesh on the GPU. Meshes with blend shapes keep their CPU data so that
// each renderer can upload its own morphed copy.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  Vec3 boundsMin{0.f}, boundsMax{0.f};
  std::shared_ptr<const MeshData> data;  // only when it has blend shapes

  GpuMesh() = default;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  ~GpuMesh() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo && ownsIndices) glDeleteBuffers(1, &ibo);
  }
  bool ownsIndices = true;

  uint32_t version = 0;  // counts uploads (morphs change the vertices in place)

  void Upload(const std::vector<MeshVertex>& vertices, GLenum usage) {
    ++version;
    std::vector<GpuVertex> gpu;
    FillVertices(vertices, &gpu);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(gpu.size() * sizeof(GpuVertex)), gpu.data(), usage);
  }
};

void SetupMeshVao(GpuMesh& m) {
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  const GLsizei stride = sizeof(GpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, color)));
  glBindVertexArray(0);
}

std::shared_ptr<GpuMesh> UploadMesh(const MeshData& data) {
  auto m = std::make_shared<GpuMesh>();
  m->boundsMin = data.boundsMin;
  m->boundsMax = data.boundsMax;
  m->indexCount = GLsizei(data.indices.size());
  glBindVertexArray(0);  // the index binding below must not land in some other mesh's VAO
  glGenBuffers(1, &m->vbo);
  glGenBuffers(1, &m->ibo);
  m->Upload(data.vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  SetupMeshVao(*m);
  if (!data.blendShapes.empty()) m->data = std::make_shared<MeshData>(data);
  return m;
}

// A morphable copy sharing the base mesh's indices.
std::unique_ptr<GpuMesh> MakeMorphCopy(const GpuMesh& base) {
  auto m = std::make_unique<GpuMesh>();
  m->boundsMin = base.boundsMin;
  m->boundsMax = base.boundsMax;
  m->indexCount = base.indexCount;
  m->ibo = base.ibo;
  m->ownsIndices = false;
  m->data = base.data;
  glGenBuffers(1, &m->vbo);
  m->Upload(base.data->vertices, GL_DYNAMIC_DRAW);
  SetupMeshVao(*m);
  return m;
}

uint64_t SlotKey(SlotId id) {
  return (uint64_t(id.index) << 32) | id.gen;
}

// ---------------------------------------------------------------- draw lists

struct DrawItem {
  const GpuMesh* mesh = nullptr;
  Mat4 model{1.f};
  Color color{1.f};
  MeshKind kind = MeshKind::Lit;
  Vec4 params{0.f}, params2{0.f};
  Vec4 glow{0.f};  // presentation: rgb and strength
  float flatten = 0.f;
  float depth = 0.f;  // distance from the camera
  bool transparent = false;
  bool caster = true;
};

// World-space bounds of a mesh's local bounds under a model matrix.
void WorldBounds(const GpuMesh& m, const Mat4& model, Vec3* lo, Vec3* hi) {
  *lo = Vec3(1e30f);
  *hi = Vec3(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{(i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
                 (i & 4) ? m.boundsMax.z : m.boundsMin.z};
    const Vec3 w{model * Vec4(c, 1.f)};
    *lo = glm::min(*lo, w);
    *hi = glm::max(*hi, w);
  }
}

// Reads the material floats each kind draws by. False: nothing to draw.
bool KindParams(const Material& mat, const GpuMesh& mesh, DrawItem& item) {
  switch (item.kind) {
    case MeshKind::Liquid: {
      const float level = mat.GetFloat("_liquid_high");
      if (level <= 0.f) return false;
      Vec3 lo, hi;
      WorldBounds(mesh, item.model, &lo, &hi);
      const Vec3 centre{item.model * Vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1.f)};
      item.params = Vec4(lo.y + std::min(level, 1.f) * (hi.y - lo.y), mat.GetFloat("_WobbleX"),
                         mat.GetFloat("_WobbleZ"), 0);
      item.params2 = Vec4(centre.x, centre.z, 0, 0);
      item.caster = false;
      return true;
    }
    case MeshKind::Stream:
      item.params.x = mat.GetFloat("_high");
      item.transparent = true, item.caster = false;
      return item.params.x > 0.f;
    case MeshKind::Puddle:
      item.params.x = std::min(mat.GetFloat("_is_wet"), 1.f);
      item.transparent = true, item.caster = false;
      return item.params.x > 0.f;
    case MeshKind::Ice: {
      item.params.x = std::clamp(mat.GetFloat("_freeze_to_liquid"), 0.f, 1.f);
      item.flatten = 0.85f * item.params.x;
      item.transparent = true, item.caster = false;
      // Melted ice is a puddle: it fades with the wetness that wiping takes
      // to 0. Ice that has no wetness yet is fully there.
      const auto wet = mat.floats.find("_is_wet");
      item.params.y = wet == mat.floats.end() ? 1.f : std::clamp(wet->second, 0.f, 1.f);
      return item.params.y > 0.f;
    }
    case MeshKind::Sponge:
      item.params.x = mat.GetFloat("_Humidity");
      return true;
    case MeshKind::Wood:
      item.params.x = mat.GetFloat("_is_burnning");
      return true;
    default:
      return true;
  }
}

// ---------------------------------------------------------------- the renderer

constexpr int kSpriteUnit = 0, kFontUnit = 1, kShadowUnit = 2;
const Vec3 kSky{0.46f, 0.48f, 0.53f};
const Vec3 kGround{0.28f, 0.26f, 0.25f};
constexpr float kOutlineWidth = 0.05f;  // world units around a glowing mesh

struct ParticleState {
  nlohmann::json styleJson;
  ParticleStyle style;
  ParticleSystem system;
  uint64_t lastSeen = 0;
};

struct MeshSlot {
  nlohmann::json description;
  std::shared_ptr<GpuMesh> mesh;
  std::unique_ptr<GpuMesh> morphed;
  std::vector<float> weights;
  uint64_t lastSeen = 0;
  bool set = false;
};

struct ShadowKey {
  std::vector<float> matrices;
  std::vector<std::pair<const GpuMesh*, uint32_t>> meshes;
  bool operator==(const ShadowKey&) const = default;
};

struct LightSetup {
  Vec3 toLight{0.3f, 0.85f, -0.4f};
  Vec3 color{1.f};
  float shadowStrength = 0.6f;
};

class GLRenderer : public Renderer {
 public:
  explicit GLRenderer(GLRendererOptions options) : options_(std::move(options)) {}
  ~GLRenderer() override;
  bool Init(std::string* error);
  void Draw(World& world) override;
  bool Capture(const std::string& pngPath, std::string* error) override;

 private:
  void Render(World& world);
  void EnsureTarget(int w, int h);
  Program* MeshProgram(MeshKind kind);
  void EnsureUiResources();
  GpuMesh* MeshFor(const Component& c, const nlohmann::json& description, const std::vector<float>* weights);
  void Gather(World& world, const Vec3& cameraPos);
  // `drawn` and `glow`: the presentation that reaches `o` from above.
  void GatherObject(const Object& o, const Vec3& cameraPos, const Mat4& drawn, const Color& glow);
  void AddItem(const Component& c, const nlohmann::json& mesh, const Material& mat,
               const std::vector<float>* weights, const Vec3& cameraPos, const Mat4& drawn,
               const Color& glow);
  LightSetup FindLight(World& world) const;
  Mat4 ShadowPass(const LightSetup& light, float* texelWorld);
  void DrawItems(const Mat4& viewProj, const Mat4& lightViewProj, const LightSetup& light,
                 const Vec3& cameraPos, float texelWorld, float time);
  void DrawOne(Program& p, const DrawItem& item);
  void DrawOutlines(const Mat4& viewProj);
  void UpdateParticles(World& world);
  void DrawParticles(const Mat4& viewProj, const Camera& cam);
  void DrawUi(World& world, const Mat4& viewProj, const Vec3& cameraPos, bool haveCamera);
  void DrawUiVertices(const std::vector<UiVertex>& vertices, const Mat4& transform);
  void Purge();

  GLRendererOptions options_;
  World* world_ = nullptr;
  uint64_t frame_ = 0;
  bool haveFrame_ = false;
  int width_ = 0, height_ = 0;
  GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 1;
  GLuint spriteTex_ = 0, fontTex_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
  std::unique_ptr<Program> meshPrograms_[int(MeshKind::Count)];
  Program shadowProgram_, particleProgram_, outlineProgram_;
  Program uiPrograms_[kUiFamilies];
  bool uiReady_ = false;
  SpriteAtlas sprites_;
  FontAtlas font_;
  std::unordered_map<uint64_t, MeshSlot> slots_;
  std::unordered_map<std::string, std::shared_ptr<GpuMesh>> shared_;
  std::unordered_map<uint64_t, ParticleState> particles_;
  std::vector<DrawItem> items_;
  std::vector<std::string> reported_;  // problems already logged once
  std::vector<float> scratch_;
  ShadowKey shadowKey_;  // casters and light of the map as last drawn
};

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

Program* GLRenderer::MeshProgram(MeshKind kind) {
  std::unique_ptr<Program>& p = meshPrograms_[int(kind)];
  if (p) return p.get();
  p = std::make_unique<Program>();
  std::string err;
  if (!p->Build(MeshShaderSource(kind, options_.shadowMapSize > 0), &err))
    LogError("mesh shader failed to build: " + err);
  p->Use();
  p->Set("uShadowMap", kShadowUnit);
  return p.get();
}

void GLRenderer::EnsureUiResources() {
  if (uiReady_) return;
  uiReady_ = true;
  sprites_.Build();
  glGenTextures(1, &spriteTex_);
  glBindTexture(GL_TEXTURE_2D, spriteTex_);
  for (size_t level = 0; level < sprites_.levels().size(); ++level) {
    const GLsizei size = GLsizei(SpriteAtlas::kSize >> level);
    glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprites_.levels()[level].data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  std::string err;
  if (!font_.Load(options_.fontPath, &err)) LogError(err + "; text is not drawn");
  glGenTextures(1, &fontTex_);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> blank(size_t(FontAtlas::kSize) * FontAtlas::kSize, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               font_.loaded() ? font_.pixels().data() : blank.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The component's mesh, regenerated only when its description changes;
// equal descriptions share one upload. Skinned meshes with non-zero weights
// get a morphed copy of their own.
GpuMesh* GLRenderer::MeshFor(const Component& c, const nlohmann::json& description,
                             const std::vector<float>* weights) {
  MeshSlot& slot = slots_[SlotKey(c.id())];
  slot.lastSeen = frame_;
  if (!slot.set || slot.description != description) {
    slot.set = true;
    slot.description = description;
    slot.morphed.reset();
    slot.mesh.reset();
    if (description.is_null()) return nullptr;
    const std::string key = description.dump();
    auto it = shared_.find(key);
    if (it == shared_.end()) {
      MeshData data;
      std::string err;
      std::shared_ptr<GpuMesh> uploaded;
      if (GenerateMesh(description, &data, &err))
        uploaded = UploadMesh(data);
      else
        LogError("mesh of '" + c.object().Path() + "': " + err + " (not drawn)");
      it = shared_.emplace(key, uploaded).first;
    }
    slot.mesh = it->second;
  }
  GpuMesh* base = slot.mesh.get();
  if (!base || !weights || !base->data) return base;
  const bool anyWeight = std::any_of(weights->begin(), weights->end(), [](float w) { return w != 0.f; });
  if (!anyWeight && !slot.morphed) return base;
  if (!slot.morphed) slot.morphed = MakeMorphCopy(*base);
  if (slot.weights != *weights) {
    slot.weights = *weights;
    std::vector<MeshVertex> morphed;
    ApplyBlendShapes(*base->data, *weights, &morphed);
    slot.morphed->Upload(morphed, GL_DYNAMIC_DRAW);
  }
  return slot.morphed.get();
}

void GLRenderer::AddItem(const Component& c, const nlohmann::json& meshDesc, const Material& mat,
                         const std::vector<float>* weights, const Vec3& cameraPos, const Mat4& drawn,
                         const Color& glow) {
  const GpuMesh* mesh = MeshFor(c, meshDesc, weights);
  if (!mesh || mesh->indexCount == 0) return;
  DrawItem item;
  item.mesh = mesh;
  item.model = drawn * c.object().transform().localToWorld();
  item.glow = Vec4(glow.r, glow.g, glow.b, glow.a);
  item.color = mat.color;
  bool known = true;
  item.kind = MeshKindFromShader(mat.shader, &known);
  if (!known && std::find(reported_.begin(), reported_.end(), mat.shader) == reported_.end()) {
    reported_.push_back(mat.shader);
    LogWarning("unknown shader '" + mat.shader + "' on '" + c.object().Path() + "'; drawn lit");
  }
  if (!KindParams(mat, *mesh, item)) return;
  if (item.color.a < 0.999f) item.transparent = true;
  if (item.color.a < 0.5f) item.caster = false;
  const Vec3 centre{item.model * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1.f)};
  item.depth = glm::length(centre - cameraPos);
  items_.push_back(item);
}

void GLRenderer::GatherObject(const Object& o, const Vec3& cameraPos, const Mat4& drawnAbove,
                              const Color& glowAbove) {
  if (!o.activeSelf()) return;
  Mat4 drawn = drawnAbove;
  Color glow = glowAbove;
  if (const Presentation* p = o.Get<Presentation>(); p && p->enabled()) {
    if (!p->Identity()) drawn = drawnAbove * p->Matrix();
    if (p->glow.a > 0.f) glow = p->glow;
  }
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* r = dynamic_cast<const MeshRenderer*>(c.get()))
      AddItem(*r, r->mesh, r->material, nullptr, cameraPos, drawn, glow);
    else if (auto* s = dynamic_cast<const SkinnedMesh*>(c.get()))
      AddItem(*s, s->mesh, s->material, &s->weights, cameraPos, drawn, glow);
  }
  for (const Object* child : o.children()) GatherObject(*child, cameraPos, drawn, glow);
}

void GLRenderer::Gather(World& world, const Vec3& cameraPos) {
  items_.clear();
  for (const Object* root : world.roots())
    GatherObject(*root, cameraPos, Mat4(1.f), Color(1.f, 1.f, 1.f, 0.f));
  // Opaque near to far, so hidden pixels fail the depth test before shading
  // (the fill rate is what software GL runs short of); liquids, which discard,
  // after the solids they sit in; transparent far to near.
  std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) return a.depth > b.depth;
    const bool la = a.kind == MeshKind::Liquid, lb = b.kind == MeshKind::Liquid;
    if (la != lb) return lb;
    return a.depth < b.depth;
  });
}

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
  const bool twoSided = item.kind == MeshKind::Liquid;
  if (twoSided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  // A mirroring scale turns the winding over.
  glFrontFace(glm::determinant(glm::mat3(item.model)) < 0.f ? GL_CCW : GL_CW);
  glBindVertexArray(item.mesh->vao);
  glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

void GLRenderer::DrawItems(const Mat4& viewProj, const Mat4& lightViewProj, const LightSetup& light,
                           const Vec3& cameraPos, float texelWorld, float time) {
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  Program* current = nullptr;
  bool blending = false;
  for (const DrawItem& item : items_) {
    Program* p = MeshProgram(item.kind);
    if (p != current) {
      current = p;
      p->Use();
      p->Set("uViewProj", viewProj);
      p->Set("uLightViewProj", lightViewProj);
      p->Set("uLightDir", light.toLight);
      p->Set("uLightColor", light.color);
      p->Set("uShadowStrength", light.shadowStrength);
      p->Set("uNormalOffset", texelWorld * 1.5f);
      p->Set("uSky", kSky);
      p->Set("uGround", kGround);
      p->Set("uCameraPos", cameraPos);
      p->Set("uTime", time);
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

// Behind every glowing mesh (liquids, streams and puddles aside, which sit
// inside others), blended, after everything else. A see-through mesh first
// lays its own depth, so that its outline rings it instead of filling it.
void GLRenderer::DrawOutlines(const Mat4& viewProj) {
  bool any = false;
  for (const DrawItem& item : items_) {
    if (item.glow.w <= 0.f || item.kind == MeshKind::Liquid || item.kind == MeshKind::Stream ||
        item.kind == MeshKind::Puddle)
      continue;
    if (!any) {
      any = true;
      outlineProgram_.Use();
      outlineProgram_.Set("uViewProj", viewProj);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_CULL_FACE);
    }
    const glm::mat3 basis(item.model);
    const Vec3 unit(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
    outlineProgram_.Set("uModel", item.model);
    outlineProgram_.Set("uBoundsMin", item.mesh->boundsMin);
    outlineProgram_.Set("uBoundsMax", item.mesh->boundsMax);
    glFrontFace(glm::determinant(basis) < 0.f ? GL_CCW : GL_CW);
    glBindVertexArray(item.mesh->vao);
    if (item.transparent) {
      // Both sides: an open glass also hides what its opening looks into.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_TRUE);
      glDisable(GL_CULL_FACE);
      outlineProgram_.Set("uGrow", Vec3(0.f));
      glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glEnable(GL_CULL_FACE);
    }
    glDepthMask(GL_FALSE);
    glCullFace(GL_FRONT);
    outlineProgram_.Set("uGrow", kOutlineWidth / glm::max(unit, Vec3(1e-4f)));
    outlineProgram_.Set("uGlow",
                        Vec4(item.glow.x, item.glow.y, item.glow.z, std::min(1.f, 0.35f + item.glow.w)));
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  if (!any) return;
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- particles

void GLRenderer::UpdateParticles(World& world) {
  const float dt = world.clock().deltaTime;
  for (ParticleEffect* e : world.FindAll<ParticleEffect>()) {
    if (!e->enabled() || !e->object().activeInHierarchy()) continue;
    ParticleState& s = particles_[SlotKey(e->id())];
    if (s.lastSeen + 1 != frame_) s.system.Clear();  // hidden meanwhile: start clean
    s.lastSeen = frame_;
    if (s.styleJson != e->style) {
      s.styleJson = e->style;
      s.style = ParseParticleStyle(e->style);
    }
    s.system.Update(s.style, e->playing, e->plays, e->object().transform().localToWorld(), dt);
  }
}

void GLRenderer::DrawParticles(const Mat4& viewProj, const Camera& cam) {
  const Transform& t = cam.object().transform();
  particleProgram_.Use();
  particleProgram_.Set("uViewProj", viewProj);
  particleProgram_.Set("uRight", t.right());
  particleProgram_.Set("uUp", t.up());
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

void GLRenderer::DrawUi(World& world, const Mat4& viewProj, const Vec3& cameraPos, bool haveCamera) {
  EnsureUiResources();
  std::vector<std::string> unknown;
  const UiSources sources{&sprites_, &font_, cameraPos, &unknown};
  const std::vector<UiCanvasBatch> batches = CollectUi(world, sources);
  if (font_.TakeChanged()) {
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                    font_.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  for (const std::string& name : unknown)
    if (std::find(reported_.begin(), reported_.end(), "sprite:" + name) == reported_.end()) {
      reported_.push_back("sprite:" + name);
      LogWarning("unknown sprite '" + name + "'; drawn as a plain rectangle");
    }
  if (batches.empty()) return;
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
  // World canvases first (depth-tested, far to near), then the screen on top.
  if (haveCamera) {
    glEnable(GL_DEPTH_TEST);
    for (const UiCanvasBatch& b : batches)
      if (b.worldSpace) DrawUiVertices(b.vertices, viewProj);
  }
  glDisable(GL_DEPTH_TEST);
  // Pixels (origin top-left, y down) to clip space.
  const Mat4 screen = glm::translate(Mat4(1.f), Vec3(-1.f, 1.f, 0.f)) *
                      glm::scale(Mat4(1.f), Vec3(2.f / float(width_), -2.f / float(height_), 1.f));
  for (const UiCanvasBatch& b : batches)
    if (!b.worldSpace) DrawUiVertices(b.vertices, screen);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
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

}  // namespace
}  // namespace render

std::unique_ptr<Renderer> CreateGLRenderer(const GLRendererOptions& options, std::string* error) {
  auto r = std::make_unique<render::GLRenderer>(options);
  if (!r->Init(error)) return nullptr;
  return r;
}

}  // namespace tare
