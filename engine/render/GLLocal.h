#pragma once
// Internals of the GL ES 3 backend, shared by its pieces: programs
// (GLProgram.cpp), meshes and the draw list (GLMeshes.cpp), the shadow map
// (GLShadows.cpp), the passes that draw meshes, particles and the UI
// (GLPasses.cpp), and the frame itself (GLRenderer.cpp). Needs a current
// GL ES 3 context; nothing here is seen outside engine/render.

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"

namespace tare::render {

// A 64-bit hash over whole words: equal inputs, equal hashes; a changed
// input changes it with near certainty.
class Hasher {
 public:
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    Mix(tail ^ (uint64_t(n) << 56));
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  uint64_t value() const { return h_; }

 private:
  void Mix(uint64_t w) {
    h_ ^= w + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xff51afd7ed558ccdull;
    h_ ^= h_ >> 32;
  }
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// ---------------------------------------------------------------- programs

// A linked program with cached uniform locations.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();
  // Compiles and links without asking how it went: a driver that builds in
  // the background (a browser's GPU process, parallel compilation) then
  // works on every program started together, and Finish() waits once.
  void Start(const ShaderSource& src);
  // Whether the started program linked; the first call waits for it, and a
  // failure names the shader stage and the driver's log.
  bool Finish(std::string* error);
  bool Build(const ShaderSource& src, std::string* error) {
    Start(src);
    return Finish(error);
  }
  bool started() const { return id_ != 0; }
  bool finished() const { return finished_; }
  uint64_t startedFrame = 0;  // the renderer's frame it was started in
  void Use() const { glUseProgram(id_); }
  GLint Loc(const char* name);
  void Set(const char* n, float v) { glUniform1f(Loc(n), v); }
  void Set(const char* n, int v) { glUniform1i(Loc(n), v); }
  void Set(const char* n, Vec2 v);
  void Set(const char* n, Vec3 v);
  void Set(const char* n, Vec4 v);
  void Set(const char* n, const glm::mat3& m);
  void Set(const char* n, const Mat4& m);

 private:
  std::string FailureLog() const;
  void CacheLocations();
  GLuint id_ = 0, vs_ = 0, fs_ = 0;
  bool finished_ = false, linked_ = false;
  std::unordered_map<std::string, GLint> locations_;
};

// ---------------------------------------------------------------- meshes

// A mesh on the GPU. Meshes with blend shapes keep their CPU data so that
// each renderer can upload its own morphed copy.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  Vec3 boundsMin{0.f}, boundsMax{0.f};
  std::shared_ptr<const MeshData> data;  // only when it has blend shapes
  bool ownsIndices = true;
  uint32_t version = 0;  // counts uploads (morphs change the vertices in place)

  GpuMesh() = default;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  ~GpuMesh();
  void Upload(const std::vector<MeshVertex>& vertices, GLenum usage);
};

std::shared_ptr<GpuMesh> UploadMesh(const MeshData& data);
// A morphable copy sharing the base mesh's indices.
std::unique_ptr<GpuMesh> MakeMorphCopy(const GpuMesh& base);

inline uint64_t SlotKey(SlotId id) {
  return (uint64_t(id.index) << 32) | id.gen;
}

// World-space bounds of a mesh's local bounds under a model matrix.
void WorldBounds(const GpuMesh& m, const Mat4& model, Vec3* lo, Vec3* hi);

// ---------------------------------------------------------------- draw lists

struct DrawItem {
  uint64_t key = 0;  // its renderer component's slot: stable from frame to frame
  const GpuMesh* mesh = nullptr;
  Mat4 model{1.f};
  Color color{1.f};
  int kind = 0;                            // index into the renderer's material kinds
  const MaterialKind* material = nullptr;  // that kind (for this frame)
  Vec4 params{0.f}, params2{0.f};
  Vec4 glow{0.f};  // presentation: rgb and strength
  float flatten = 0.f;
  bool animated = false;  // its look moves with time
  float depth = 0.f;  // distance from the camera
  bool transparent = false;
  bool caster = true;
  Vec3 lo{0.f}, hi{0.f};  // world bounds
  uint64_t look = 0;      // hash of everything that decides how it is drawn
  uint64_t shape = 0;     // hash of what the shadow map draws of it: mesh, vertices, pose
  PixelRect rect;         // the 3D target's pixels it can cover
};


struct ParticleState {
  SharedJson styleJson;
  ParticleStyle style;
  ParticleSystem system;
  uint64_t lastSeen = 0;
};

struct MeshSlot {
  SharedJson description;
  std::shared_ptr<GpuMesh> mesh;
  std::unique_ptr<GpuMesh> morphed;
  std::vector<float> weights;
  uint64_t lastSeen = 0;
  bool set = false;
};

// Whether a caster is moving: it changed within the last few frames.
struct CasterMotion {
  uint64_t shape = 0;
  uint64_t changed = 0;  // the frame of its last change (0: never since it appeared)
  bool moving = false;
};

// A caster as the shadow map last held it.
struct CasterState {
  uint64_t shape = 0;
  Vec3 lo{0.f}, hi{0.f};
};

struct LightSetup {
  Vec3 toLight{0.3f, 0.85f, -0.4f};
  Vec3 color{1.f};
  float shadowStrength = 0.6f;
};

constexpr int kSpriteUnit = 0, kFontUnit = 1, kShadowUnit = 2, kSceneUnit = 3;
// The glow around a glowing object, in pixels of the 3D target: the widest
// shell at full strength is this share of the picture's width (of its 9:16
// part on a wide screen), so it looks the same at any size and scale.
constexpr float kGlowWidth = 0.016f;
inline float GlowPixels(int width, int height) {
  return kGlowWidth * float(std::min(width, height * 9 / 16));
}
// The time a frame under an opaque overlay spends making the hidden 3D's
// meshes ahead of its reveal.
constexpr int kWarmMicroseconds = 4000;
// Programs started ahead are waited for this many frames later, one a frame,
// so a driver that builds them aside has had the time.
constexpr uint64_t kWarmProgramFrames = 8;
// The hidden 3D drawn ahead is drawn in this many bands, one a frame.
constexpr int kHiddenBands = 6;
// The spacing of the shadow lookup's taps, in map texels.
constexpr float kShadowSpreadTexels = 1.f;

// What one frame draws, gathered from the world before any GL work. Two
// plans with the same signature draw the same picture.
struct FramePlan {
  int width = 1, height = 1;            // the screen
  int sceneWidth = 1, sceneHeight = 1;  // the 3D's framebuffer
  float scale = 1.f;
  bool haveCamera = false;
  Vec3 cameraPos{0.f}, cameraRight{1.f, 0.f, 0.f}, cameraUp{0.f, 1.f, 0.f};
  Mat4 viewProj{1.f};
  Color background{0.1f, 0.1f, 0.12f, 1.f};
  LightSetup light;
  std::vector<UiCanvasBatch> ui;
  std::vector<PixelRect> uiRects;  // the 3D target's pixels of each world-space batch of `ui`
  UiTint tint;                     // the folded overlay; mul 0 hides the 3D
  float time = 0.f;
  Mat4 lightViewProj{1.f};
  float texelWorld = 0.f;  // the shadow map's texel size in world units
  uint64_t casters = 0;    // hash of the shadow map's contents
  uint64_t sceneHash = 0;  // what the whole 3D depends on: camera, light, fit, tint, sizes
  uint64_t signature = 0;  // the whole picture
  bool sceneVisible() const { return haveCamera && tint.mul > 0.f; }
};

// ---------------------------------------------------------------- the renderer

class GLRenderer : public Renderer {
 public:
  explicit GLRenderer(GLRendererOptions options) : options_(std::move(options)) {}
  ~GLRenderer() override;
  // Checks the context and starts every program without waiting for it.
  bool Init(std::string* error);
  bool FinishPrograms(std::string* error);
  void StartScenePrograms();
  bool ScenePrograms();
  void Draw(World& world) override;
  bool Capture(const std::string& pngPath, std::string* error) override;
  bool drewLastFrame() const override { return drewLast_; }
  uint64_t framesDrawn() const override { return framesDrawn_; }
  void Invalidate() override { invalid_ = true; }
  float resolutionScale() const override { return scale_.value(); }
  void AddMaterialKind(const MaterialKind& kind) override;

 private:
  // GLRenderer.cpp: the frame.
  void Plan(World& world, FramePlan& plan);
  void Execute(const FramePlan& plan, GLuint output);
  void DrawScene(const FramePlan& plan, const std::vector<PixelRect>& rects);
  void Upscale(const FramePlan& plan, const std::vector<PixelRect>& rects);
  void CopyPicture(const FramePlan& plan, GLuint texture, GLuint output);
  void ChooseScale(const Screen& screen);
  bool EnsureScene(int w, int h);
  bool EnsurePicture(int w, int h);
  void EnsureOutput(int w, int h);
  void Purge();
  // GLDirty.cpp: what changed on screen since the last drawn frame.
  void LookAndReach(FramePlan& plan);
  uint64_t Signature(const FramePlan& plan) const;
  std::vector<PixelRect> ChangedRects(const FramePlan& plan, bool everything);
  PixelRect ShadowReach(const FramePlan& plan, const Vec3& lo, const Vec3& hi) const;
  // GLMeshes.cpp: meshes and the draw list.
  std::shared_ptr<GpuMesh> SharedUpload(const Component& c, const SharedJson& description);
  GpuMesh* MeshFor(const Component& c, const SharedJson& description, const std::vector<float>* weights);
  void Gather(World& world, const Vec3& cameraPos);
  // True once everything the hidden 3D needs is made and built.
  bool Warm(World& world);
  bool FinishWarmPrograms(std::chrono::steady_clock::time_point deadline);
  void DrawHidden(World& world);
  void WarmOutput(const FramePlan& plan, GLuint output);
  static uint64_t SceneHash(const FramePlan& plan);
  // False when something was left to make.
  bool WarmObject(const Object& o, std::chrono::steady_clock::time_point deadline);
  // `drawn` and `glow`: the presentation that reaches `o` from above.
  void GatherObject(const Object& o, const Vec3& cameraPos, const Mat4& drawn, const Color& glow);
  void AddItem(const Component& c, const SharedJson& mesh, const Material& mat,
               const std::vector<float>* weights, bool castShadows, const Vec3& cameraPos, const Mat4& drawn,
               const Color& glow);
  // GLShadows.cpp: the light and its shadow map.
  LightSetup FindLight(World& world) const;
  void PlanShadow(FramePlan& plan);
  void DrawShadowMap(const FramePlan& plan);
  void DrawCasters(bool moving);
  // GLPasses.cpp: meshes, particles and the UI.
  // The program of a kind, started at its first need and finished (waited
  // for) at its first use.
  Program* StartMeshProgram(int kind);
  Program* MeshProgram(int kind);
  // The index of the kind a material's shader names: lit for an unknown
  // name, with one warning.
  int KindOf(const std::string& shader, const Object& o);
  bool KindParams(const Material& mat, const GpuMesh& mesh, DrawItem& item) const;
  void DrawItems(const FramePlan& plan, const PixelRect& clip);
  void DrawOne(Program& p, const DrawItem& item);
  void DrawGlows(const FramePlan& plan, const PixelRect& clip);
  void UpdateParticles(World& world);
  PixelRect ParticleReach(const FramePlan& plan, const ParticleState& s) const;
  void DrawParticles(const FramePlan& plan);
  void EnsureUiResources();
  void CollectFrameUi(World& world, FramePlan& plan);
  void NoteFontChanges();
  void UploadFont();
  void CreateSpriteTexture();
  void NoteSpriteChanges();
  void UploadSprites();
  void DrawUiBatches(const FramePlan& plan, bool worldSpace, const PixelRect* clip = nullptr);
  void DrawUiVertices(const std::vector<UiVertex>& vertices, const Mat4& transform);

  GLRendererOptions options_;
  World* world_ = nullptr;
  uint64_t frame_ = 0;
  FramePlan plan_;
  // Targets, all kept from frame to frame: the 3D at its scale (a texture,
  // redrawn only where something changed), the 3D scaled up to the screen's
  // size when the scale is below 1, and the renderer's own output for
  // captures and unpresented runs.
  GLuint sceneFbo_ = 0, sceneTex_ = 0, sceneDepth_ = 0;
  int sceneWidth_ = 0, sceneHeight_ = 0;
  GLuint pictureFbo_ = 0, pictureTex_ = 0;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  GLuint fbo_ = 0, colorRb_ = 0;
  int width_ = 0, height_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLuint restFbo_ = 0, restDepth_ = 0;  // the depth of the casters at rest
  int shadowSize_ = 1;
  GLuint spriteTex_ = 0, fontTex_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0, particleVao_ = 0, particleVbo_ = 0, emptyVao_ = 0;
  // The material kinds, the engine's first, and their programs by index.
  std::vector<MaterialKind> kinds_;
  std::unordered_map<std::string, int> kindIndex_;
  std::vector<std::unique_ptr<Program>> meshPrograms_;
  Program shadowProgram_, particleProgram_, compositeProgram_, glowProgram_;
  Program uiPrograms_[kUiFamilies];
  bool programsFinished_ = false;
  std::string programError_;  // why the UI's programs did not build; empty: they did
  enum class ProgramsState { None, Started, Built, Failed };
  ProgramsState scenePrograms_ = ProgramsState::None;
  bool uiReady_ = false;
  int fontRows_[2] = {0, 0};  // rows of the font atlas changed and not uploaded yet
  SpriteAtlas sprites_;
  SpriteCell spritesChanged_{};  // level-0 texels rasterised and not uploaded yet
  FontAtlas font_;
  std::unordered_map<uint64_t, MeshSlot> slots_;
  // Uploads by their description's hash; a description whose hash another
  // one has already taken is uploaded on its own.
  struct SharedMesh {
    SharedJson description;
    std::shared_ptr<GpuMesh> mesh;
  };
  std::unordered_multimap<uint64_t, SharedMesh> shared_;
  BakedOcclusion baked_;  // options_.bakedOcclusion, read at Init
  std::unordered_map<uint64_t, ParticleState> particles_;
  std::vector<DrawItem> items_;
  std::vector<std::string> reported_;  // problems already logged once
  std::vector<float> scratch_;
  // The hidden 3D drawn ahead: the next piece to draw (past the bands: done)
  // and the plan and items it draws.
  int hiddenStage_ = 0;
  FramePlan hiddenPlan_;
  std::vector<DrawItem> hiddenItems_;
  std::vector<size_t> hiddenSamples_;  // of hiddenItems_: one for each way of drawing
  bool outputWarmed_ = false;          // the copy and the UI drawn once onto the output
  // What the 3D target and the shadow map hold now.
  bool sceneValid_ = false, pictureValid_ = false;
  uint64_t sceneHash_ = 0;
  uint64_t shadowCasters_ = 0, restCasters_ = 0;
  bool shadowValid_ = false, restValid_ = false;
  std::unordered_map<uint64_t, CasterMotion> casterMotion_;
  DirtyRegions dirty_;
  std::unordered_map<uint64_t, CasterState> casters_;
  // Idle frames and the resolution scale.
  bool drewLast_ = false, invalid_ = true;
  uint64_t framesDrawn_ = 0;
  uint64_t drawnSignature_ = 0;
  ResolutionScale scale_;
  Screen scaledFor_{0, 0};
  std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace tare::render
