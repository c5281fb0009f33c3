#pragma once
// What the game sees of rendering: cameras, mesh renderers with their own
// material instances and named float properties, skinned blend shapes,
// particle effects and the directional light. The drawing itself sits behind
// Renderer, with a null backend for GPU-free runs.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

namespace tare {

class Camera : public Component {
  TARE_COMPONENT(Camera)
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.f;
  Color background{0.5f, 0.6f, 0.7f, 1.f};

  void Declare(Fields& f) override;
  float aspect() const;  // screen width / height
  Mat4 view() const;
  Mat4 projection() const;  // left-handed, depth 0..1
  // Screen pixels, origin top-left.
  Ray ScreenPointToRay(Vec2 screen) const;
  // The world point under the screen point at `depth` along the forward axis.
  Vec3 ScreenToWorldPoint(Vec3 screenAndDepth) const;
  // x, y in screen pixels (top-left origin); z = depth along forward.
  Vec3 WorldToScreenPoint(Vec3 world) const;
};

// A material instance: a shader name, a colour and named floats.
struct Material {
  std::string shader = "lit";
  Color color{1.f};
  std::map<std::string, float> floats;
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats[name] = value; }
};

// ---------------------------------------------------------------- material kinds

// What a material kind's parameters may depend on, for one draw.
struct MaterialDraw {
  Mat4 model{1.f};                          // the mesh's drawn local-to-world
  Vec3 boundsMin{0.f}, boundsMax{0.f};      // the mesh's own bounds
  Vec3 worldMin{0.f}, worldMax{0.f};        // its bounds in the world as drawn
};

// One draw's shader parameters. `params` and `params2` reach the fragment
// as uParams and uParams2; `flatten` presses the mesh down to (1 - flatten)
// of its height about its base; `animated`: its look moves with uTime, so it
// is drawn anew every frame.
struct MaterialParams {
  Vec4 params{0.f}, params2{0.f};
  float flatten = 0.f;
  bool animated = false;
};

// A look that a game adds to the renderer, drawn for every material whose
// `shader` is `name`. The engine ships `lit` (the default, also for an
// unknown name) and `unlit`.
struct MaterialKind {
  std::string name;
  // GLSL ES 3.00 statements that set `vec4 outColor`. In scope: `base` (the
  // material's colour times the vertex colour), `n` (the unit normal),
  // vWorld and vLocal (the fragment's world and mesh positions), uParams,
  // uParams2, uBoundsMin, uBoundsMax, uTime, uCameraPos, and the functions
  // Light(albedo, n, gloss, shadow) (the scene's light on a surface),
  // Shadow() (1 lit .. 0 shadowed), Hash(vec3) and Noise(vec3) (0..1).
  std::string fragment;
  // Reads the material's named floats into the draw's parameters; false:
  // nothing to draw. Empty: no parameters, always drawn.
  std::function<bool(const Material&, const MaterialDraw&, MaterialParams&)> params;
  bool blended = false;       // drawn after the opaque ones, far to near, casting no shadow
  bool castsShadows = true;
  bool twoSided = false;      // its back faces are drawn too (seen through a cut)
  bool glows = true;          // a presentation's glow draws its shells around it
  bool afterSolids = false;   // among the opaque, drawn after the rest (it discards pixels)
};

class MeshRenderer : public Component {
  TARE_COMPONENT(MeshRenderer)
  SharedJson mesh;           // procedural mesh description (see docs/architecture.md)
  Material material;         // this renderer's own instance
  std::string materialName;  // authored base material, copied into `material`
  // Off for what only receives shadows (the floor, the table top): the light's
  // map then holds only what can shade something.
  bool castShadows = true;

  void Declare(Fields& f) override;
  Material& GetMaterial() { return material; }
  void SetMaterial(const Material& m) { material = m; }
};

// Blend-shape weights 0..100 by index.
class SkinnedMesh : public Component {
  TARE_COMPONENT(SkinnedMesh)
  SharedJson mesh;
  Material material;
  std::vector<float> weights;
  bool castShadows = true;

  void Declare(Fields& f) override;
  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);
};

class ParticleEffect : public Component {
  TARE_COMPONENT(ParticleEffect)
  SharedJson style;  // emitter description
  bool playOnEnable = false;
  bool playing = false;
  int plays = 0;  // times Play() was called

  void Declare(Fields& f) override;
  void OnEnable() override;
  void Play();
  void Stop();
};

class Light : public Component {
  TARE_COMPONENT(Light)
  Color color{1.f, 0.98f, 0.92f, 1.f};
  float intensity = 1.f;
  float shadowStrength = 0.6f;

  void Declare(Fields& f) override;
};

// What only the renderer reads: a drawn offset, turn and scale on top of an
// object's pose (about its world position, carried to its children), a glow
// around its meshes and its children's, an opacity for the UI graphics at and
// under it, a larger size for their texts, a place in front for the world
// canvases at and under it, and a lingering picture of UI graphics whose
// object the game has deactivated.
// Game rules, colliders, ray casts, screen points and the driver see the
// object's own pose, colours and activity, so a presentation layer can ease,
// lift, shake, light, fade and bring forward things, and let hidden ones fade
// away, without changing the game.
// Not authored: the game adds it where it presents something.
class Presentation : public Component {
  TARE_COMPONENT(Presentation)
  Vec3 offset{0.f};               // world units
  Quat turn{1.f, 0.f, 0.f, 0.f};  // world-space rotation about the object's position
  float scale = 1.f;
  Color glow{1.f, 1.f, 1.f, 0.f};  // rgb, and its strength in a (0: none)
  // UI graphics under it: times their own opacity; at 0 the particles of the
  // effects at and under it are not drawn either.
  float alpha = 1.f;
  // Texts of the screen canvases under it: times their font size, as far as
  // their boxes allow (never below their own size).
  float textScale = 1.f;
  bool front = false;  // world canvases under it: drawn after the others
  // UI graphics at and under it are drawn (at `alpha`) while the object
  // itself is inactive, as long as its parent is shown: a fade after the game
  // hid it. Touches, ray casts and activeInHierarchy() still see it hidden.
  bool linger = false;

  // World space to drawn world space, for this object and everything under it.
  Mat4 Matrix() const;
  bool Identity() const;
};

// The object's local-to-world matrix as drawn: its own pose with the
// presentation of it and of each of its ancestors applied.
Mat4 DrawnLocalToWorld(const Object& object);
// The glow that reaches the object: its own presentation's, else its nearest
// ancestor's with a glow.
Color DrawnGlow(const Object& object);
// The opacity the UI graphics of the object are drawn with, times their own:
// the product of the presentations' from the object up.
float DrawnAlpha(const Object& object);
// Whether the UI graphics of the object are drawn, opacity aside: it and each
// of its ancestors active, or kept by a lingering presentation.
bool DrawnActive(const Object& object);
// The camera's view matrix and position as drawn (its presentation applied;
// scale ignored).
Mat4 DrawnView(const Camera& camera);
Vec3 DrawnPosition(const Object& object);

// The drawing backend. The null renderer draws nothing and cannot capture.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Draw(World& world) = 0;
  // Writes a PNG of the current frame; false with a reason when it cannot.
  virtual bool Capture(const std::string& pngPath, std::string* error) = 0;
  // Whether the last Draw put a new picture on screen. False when nothing it
  // draws had changed: the previous picture still stands and need not be
  // presented again.
  virtual bool drewLastFrame() const { return true; }
  // Pictures drawn so far.
  virtual uint64_t framesDrawn() const { return 0; }
  // The next Draw draws even if nothing changed (a window lost its picture).
  virtual void Invalidate() {}
  // The fraction of the screen's resolution the 3D was last drawn at.
  virtual float resolutionScale() const { return 1.f; }
  // Adds (or, by the same name, replaces) a material kind for the frames to come.
  virtual void AddMaterialKind(const MaterialKind& /*kind*/) {}
};

class NullRenderer : public Renderer {
 public:
  void Draw(World&) override { ++frames; }
  bool Capture(const std::string&, std::string* error) override {
    if (error) *error = "no renderer in this run (headless without a GL context)";
    return false;
  }
  uint64_t framesDrawn() const override { return uint64_t(frames); }
  int frames = 0;
};

// The first enabled camera of the scene, or null.
Camera* MainCamera(World& world);

// Checks a procedural mesh description (docs/architecture.md, "Mesh
// descriptions"); false with the JSON path and what was expected.
bool ValidateMeshDescription(const nlohmann::json& description, std::string* error);
// The bounds of a mesh description in its own space, as drawn (blend shapes
// at 0); false for a description that builds nothing. Remembered by description.
bool MeshBounds(const nlohmann::json& description, Vec3* lo, Vec3* hi);

// ---------------------------------------------------------------- GL ES 3 backend

struct GLRendererOptions {
  // Draw each frame into `presentFramebuffer` (0: the context's default
  // framebuffer, a window or a browser canvas). Off: into the renderer's own
  // framebuffer.
  bool present = false;
  unsigned presentFramebuffer = 0;
  // Draw() only advances particles, and Capture() draws the current scene
  // before reading it: a headless run pays for pictures it takes, not frames.
  bool drawOnCapture = false;
  // Draw() skips a frame whose picture would be the same as the last one
  // drawn (nothing it draws changed), so an idle screen costs no drawing.
  bool skipUnchanged = true;
  // The 3D (meshes, particles, world-space labels) is drawn at this fraction
  // of the screen's resolution and scaled up; the screen UI always gets the
  // full resolution. 0: chosen from the screen's pixel count.
  float resolutionScale = 1.f;
  // With resolutionScale 0: adjusted from the time between drawn frames.
  bool adaptiveScale = false;
  int shadowMapSize = 1024;  // texels per side; 0 turns shadows off
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Mesh occlusion baked when the game was built (the browser's data file
  // holds it); meshes it lacks cast their rays when they are made. Empty:
  // every mesh casts its own.
  std::string bakedOcclusion;
  // Starts every program at once, the 3D's included: right where the driver
  // builds them away from this thread (a browser's GPU process). Otherwise
  // the 3D's wait for the first picture that shows it, or for the hidden
  // 3D made ahead (a start under a loading panel shows none of it).
  bool startEveryProgram = false;
};

// The density of a window's drawing buffer, in its pixels per point of its
// layout (a browser's CSS pixel), between the device's own ratio and half of
// it (never below 1): the highest within a pixel budget to start with, then
// stepped by the time between drawn frames, as the 3D's scale is. Down a
// step when frames come slower than 1/48 s while the 3D is already at its
// coarsest; up a step when they keep pace (1/56 s, a 60 Hz display's every
// refresh) and no drop came for a while, one step a second; a drop soon
// after a rise makes the next rise wait twice as long. Text stays sharp where the device can afford
// it, and the frame rate holds where it cannot.
class PixelDensity {
 public:
  static constexpr double kPixelBudget = 1.5e6;  // the buffer's pixels to start with, at most
  static constexpr float kStep = 0.25f;
  static constexpr int kWindow = 20;  // drawn frames per judgement
  static constexpr double kSlow = 1.0 / 48.0, kKeepsPace = 1.0 / 56.0;
  static constexpr double kHold = 5.0, kMaxHold = 60.0;  // seconds of drawn frames after a drop
  static constexpr double kRiseEvery = 1.0;              // and after a rise
  static constexpr float kCoarsestScene = 0.5f;          // the 3D's lowest resolution scale

  // A layout of `width` x `height` points on a device of `deviceRatio`.
  void Reset(float deviceRatio, double width, double height);
  // Adds the time since the previous drawn frame and the 3D scale that frame
  // was drawn at (intervals over 0.1 s are stalls or idle waits and count for
  // nothing); returns the density.
  float Update(double seconds, float sceneScale);
  float value() const { return value_; }
  float lowest() const { return lo_; }
  float highest() const { return hi_; }

 private:
  float value_ = 1.f, lo_ = 1.f, hi_ = 1.f;
  double sum_ = 0.0, hold_ = 0.0, holdLength_ = kHold, sinceRise_ = -1.0;
  int count_ = 0;
  bool slowScene_ = true;  // every frame of the window had the 3D at its coarsest
};

// Makes the screen UI's icon atlas and font (plain CPU work, tens of
// milliseconds) ahead of the renderer, on any thread: a window that comes up
// while this runs elsewhere starts sooner. With a world (which nothing else
// may touch meanwhile), the glyphs of its active texts are baked too. The
// next GL renderer whose font is `fontPath` takes them at its first frame
// instead of making its own.
void PrepareUiAssets(const std::string& fontPath, const World* world = nullptr);

// A renderer for the GL ES 3.0 context current on this thread, which must stay
// current while the renderer lives. It draws at the world's screen size; a
// capture draws the current frame into a framebuffer of its own and reads it
// back, so captures work on every target. Null with a reason when the
// context lacks what it needs.
std::unique_ptr<Renderer> CreateGLRenderer(const GLRendererOptions& options, std::string* error);
// The same in two steps: Start compiles and links the renderer's programs
// without waiting for them, so a driver that builds them elsewhere (a
// browser's GPU process) works while the caller loads the game; Finish waits
// for them once, false with the driver's log when one failed (the renderer
// then draws nothing). A renderer not finished finishes at its first frame.
std::unique_ptr<Renderer> StartGLRenderer(const GLRendererOptions& options, std::string* error);
bool FinishGLRenderer(Renderer& renderer, std::string* error);

// An offscreen GL ES 3 context with no window and no display server (EGL
// surfaceless), current on this thread while the object lives.
namespace render {
class FontAtlas;
}

// Texts measured as the UI lays them out in a font, for tools that check
// that texts fit their boxes.
class TextMeasure {
 public:
  TextMeasure();
  ~TextMeasure();
  bool Load(const std::string& fontPath, std::string* error);
  // The width of the widest line of `text` at `pixelSize` per em.
  float Width(const std::string& text, float pixelSize);
  // The code points of `text` the font has no glyph for (drawn as '?').
  std::vector<uint32_t> Missing(const std::string& text) const;

 private:
  std::unique_ptr<render::FontAtlas> font_;
};

class HeadlessGLContext {
 public:
  static std::unique_ptr<HeadlessGLContext> Create(std::string* error);
  ~HeadlessGLContext();
  HeadlessGLContext(const HeadlessGLContext&) = delete;
  HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;
  // Makes this context current again (after another one was used).
  bool MakeCurrent();

 private:
  HeadlessGLContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace tare
