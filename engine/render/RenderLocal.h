#pragma once
// Internals of the render module: procedural meshes and blend shapes, the
// sprite atlas, the font atlas and text layout, and the particle simulation.
// Everything here is plain CPU code (no GL), so it can be tested without a
// GPU; the GL backend in GL*.cpp uploads what these produce.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"

namespace tare::render {

// ---------------------------------------------------------------- meshes

struct MeshVertex {
  Vec3 position{0.f};
  Vec3 normal{0.f, 1.f, 0.f};
  Color color{1.f};
};

// A morph target: per-vertex offsets added at weight 100.
struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaPosition;
  std::vector<Vec3> deltaNormal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  // Triangles. For every triangle (a, b, c), cross(b - a, c - a) points out of
  // the surface: with the left-handed world and projection, front faces are
  // clockwise on screen.
  std::vector<uint32_t> indices;
  std::vector<BlendShape> blendShapes;
  Vec3 boundsMin{0.f};
  Vec3 boundsMax{0.f};

  void ComputeBounds();
  size_t triangleCount() const { return indices.size() / 3; }
};

class BakedOcclusion;

// Builds a mesh from its description (docs/architecture.md, "Mesh
// descriptions"). Never throws: on a bad description it returns false with
// the JSON path and what was expected, and `out` holds what could be built.
// Without `bakeOcclusion` an "ao" key is checked but not baked (checking
// content needs the shape, not its shading).
bool GenerateMesh(const nlohmann::json& description, MeshData* out, std::string* error,
                  bool bakeOcclusion = true);
// The same, with the occlusion that `baked` holds for the description (the
// rays are cast only for one it lacks).
bool GenerateMesh(const nlohmann::json& description, MeshData* out, std::string* error,
                  const BakedOcclusion& baked);
// The occlusion factor of each vertex of the description's mesh, empty when
// it asks for none (what BakedOcclusion keeps for it).
bool MeshOcclusionFactors(const nlohmann::json& description, std::vector<float>* factors, std::string* error);

// ------------------------------------------------ the modelling kit's surfaces
// Each builds in its own space (white vertices unless colours are given) and
// appends to `out`; triangles face outward as everywhere in MeshData.

// A profile of (radius, y) points turned about the y axis, walked with the
// outside on its right (bottom to top along the outside; a vessel's outline
// runs on down its inside). Two equal consecutive points, or a turn sharper
// than `crease` degrees, make a hard edge. `caps` closes ends off the axis
// with flat discs; `sweep` below 360 closes the cut with flat faces; `ribs`
// lobes (a pumpkin) press the radius in by `ribDepth` between them. `round`
// adds that many points per span on a curve through the points.
struct LatheSpec {
  std::vector<Vec2> profile;
  std::vector<Color> colors;  // optional, one per profile point
  int segments = 24;
  float sweep = 360.f;
  bool caps = true;
  float crease = 45.f;
  int ribs = 0;
  float ribDepth = 0.1f;
  int round = 0;
};
void BuildLathe(const LatheSpec& spec, MeshData* out);

// A 2D outline in the xy plane, either winding, extruded along z by `depth`
// (centred), its front and back rims bevelled by `bevel` (a chamfer with one
// segment, rounded with more). Corners sharper than `crease` degrees stay
// hard; `round` smooths the outline as for the lathe.
struct ExtrudeSpec {
  std::vector<Vec2> outline;
  float depth = 0.1f;
  float bevel = 0.f;
  int bevelSegments = 1;
  float crease = 40.f;
  int round = 0;
};
void BuildExtrusion(const ExtrudeSpec& spec, MeshData* out);

// A round tube along a 3D path, with a radius per point (or one for all), in
// frames carried along the path without twist; `closed` joins the ends into
// a loop, `caps` closes open ends.
struct TubeSpec {
  std::vector<Vec3> path;
  std::vector<float> radii;  // one per path point, or one for all
  int sides = 12;
  bool closed = false;
  bool caps = true;
  int round = 0;
};
void BuildTube(const TubeSpec& spec, MeshData* out);

// Ear-clipping triangulation of a simple polygon (either winding); appends
// index triples into the polygon, counter-clockwise.
bool TriangulatePolygon(const std::vector<Vec2>& polygon, std::vector<uint32_t>* out);

// A net over a part's surface (a melon's netting, a crackle glaze): the walls
// between cells about `cell` across, seeded by `seed`, cut the surface in
// lines `line` cells wide, where the vertex colours (from `firstVertex` on)
// take `color` and the surface rises `relief` along its normals. Lines are
// as fine as the vertices: a net wants a finely divided shape.
struct NetSpec {
  float cell = 0.1f;
  float line = 0.15f;
  Color color{1.f};
  float relief = 0.f;
  uint32_t seed = 1;
};
void ApplyNet(const NetSpec& spec, MeshData* mesh, size_t firstVertex);

// Normal modes of a part that owns the vertices from `firstVertex` and the
// indices from `firstIndex` on: faceted (every triangle its own normal), or
// smooth (vertices at one place share their faces' average).
void FlattenNormals(MeshData* mesh, size_t firstVertex, size_t firstIndex);
void SmoothNormals(MeshData* mesh, size_t firstVertex);

// Darkens each vertex colour by what the mesh hides of its hemisphere within
// `radius`: by up to `strength` (0..1) where it is fully enclosed.
void BakeOcclusion(MeshData* mesh, float strength, float radius);
// The factor each vertex colour takes from that (1: nothing hides it).
std::vector<float> OcclusionFactors(const MeshData& mesh, float strength, float radius);

// Occlusion baked when the game was built (tools/bake, for the browser, where
// casting the rays at start-up would cost seconds): per mesh description,
// the factor of each vertex colour, to 1/255 (within half a step of the
// colour's own 8 bits). The key is a hash of the description's canonical
// text, the same on every platform.
class BakedOcclusion {
 public:
  static uint64_t Key(const nlohmann::json& description);
  // Reads a file written by Write; false with a reason (nothing is kept).
  bool Load(const std::string& path, std::string* error);
  static bool Write(const std::string& path, const std::vector<std::pair<uint64_t, std::vector<float>>>& meshes,
                    std::string* error);
  // The factors baked for the description, or null.
  const std::vector<uint8_t>* Find(const nlohmann::json& description) const;
  bool empty() const { return factors_.empty(); }

 private:
  std::unordered_map<uint64_t, std::vector<uint8_t>> factors_;
};

// Vertices with the blend-shape weights (0..100 by index) applied; normals
// are renormalised. Missing weights count as 0.
void ApplyBlendShapes(const MeshData& mesh, const std::vector<float>& weights, std::vector<MeshVertex>* out);

// ---------------------------------------------------------------- sprites

// How the UI shader draws an image's rect.
enum class SpriteMode : int {
  Solid = 0,    // the whole rect
  Rounded = 1,  // rounded rectangle, radius from the rect's short side
  Ellipse = 2,  // ellipse filling the rect
  Atlas = 3,    // an icon from the sprite atlas, aspect-fit and centred
  Text = 4,     // a glyph from the font atlas (signed distance)
  Pill = 5,     // rounded rectangle with fully round ends
  Button = 6,   // rounded rectangle with a darker lower lip
};

struct SpriteCell {
  int x = 0, y = 0, w = 0, h = 0;  // texels in the atlas
};

struct SpriteInfo {
  SpriteMode mode = SpriteMode::Solid;
  SpriteCell cell;  // Atlas sprites only
  bool known = true;
};

// The procedural icons in an RGBA atlas (premultiplied is not used: colour
// channels hold the icon's own colour, alpha its coverage). Icons are white
// where they take the image's tint. Each icon is rasterised, with its mipmap
// levels over its cell, the first time it is looked up (or ahead, one at a
// time), so start-up pays only for the icons that show; the atlas ends the
// same whatever the order. What changed tells the texture's uploads: an icon
// counts once, when it is first looked up or drawn ahead one at a time.
class SpriteAtlas {
 public:
  static constexpr int kSize = 1024;
  SpriteAtlas();
  ~SpriteAtlas();
  SpriteAtlas(SpriteAtlas&&) noexcept;
  SpriteAtlas& operator=(SpriteAtlas&&) noexcept;
  // Lays every icon out on clear texels; rasterises none.
  void Build();
  bool built() const { return !levels_.empty(); }
  // Sprite lookup by name (an icon is rasterised at its first); an unknown
  // name draws as a solid rect (known false).
  SpriteInfo Find(const std::string& name);
  // Rasterises the next icon not looked up yet and counts it changed; false
  // when every one is.
  bool RasteriseNext();
  void RasteriseAll() {
    while (RasteriseNext()) {
    }
  }
  // Rasterises every icon ahead (on any thread) without counting any as
  // changed: each still counts when it is first looked up or drawn ahead.
  void DrawAll();
  // The level-0 texels of the icons counted since the last call (w 0:
  // none); level i changed over the same rect divided by 2^i, rounded
  // outwards.
  SpriteCell TakeChanged();
  // Drops the texels (once they are uploaded and every icon is counted):
  // lookups still answer, pixels() is empty.
  void ReleasePixels() { levels_.clear(), levels_.shrink_to_fit(); }
  bool complete() const { return next_ >= order_.size(); }
  const std::vector<uint8_t>& pixels() const { return levels_.at(0); }  // kSize * kSize * 4
  // Level i is (kSize >> i) texels square; box-filtered here (GPU mipmap
  // generation is slow on software GL).
  const std::vector<std::vector<uint8_t>>& levels() const { return levels_; }
  // Every sprite name the atlas or the shader knows.
  static std::vector<std::string> Names();

 private:
  struct Icons;  // the icons' shapes (Sprites.cpp)
  struct Entry {
    SpriteCell cell;
    size_t icon = 0;
    bool drawn = false, counted = false;
  };
  void Rasterise(Entry& e);
  void Count(Entry& e);
  std::unique_ptr<Icons> icons_;
  std::vector<std::vector<uint8_t>> levels_;
  std::map<std::string, Entry> cells_;
  std::vector<Entry*> order_;  // layout order, for RasteriseNext
  size_t next_ = 0;
  int changed_[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
};

// ---------------------------------------------------------------- text

struct GlyphInfo {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas uv
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad offsets from the pen at the baked size, y down
  float advance = 0;
  bool present = false;
};

// A signed-distance font atlas (one channel) baked with stb_truetype from a
// TrueType file; glyphs scale to any size without blurring. Glyphs are baked
// the first time a text needs them, so start-up pays only for what shows.
class FontAtlas {
 public:
  static constexpr int kSize = 1024;
  static constexpr float kBakePixels = 48.f;  // glyph em height at which distances are baked
  static constexpr float kEdge = 0.5f;        // distance value of the outline, 0..1
  bool Load(const std::string& ttfPath, std::string* error);
  bool loaded() const { return impl_ != nullptr; }
  // Bakes every glyph of `text` not baked yet (the atlas then needs an upload).
  void Prepare(const std::string& text);
  // True once after glyphs were added since the last call; the rows
  // [*firstRow, *endRow) of the atlas hold every texel they changed.
  bool TakeChanged(int* firstRow = nullptr, int* endRow = nullptr);
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // kSize * kSize
  // A baked glyph, or the replacement glyph.
  const GlyphInfo& Glyph(uint32_t codepoint) const;
  float Kern(uint32_t a, uint32_t b) const;   // at the baked size
  bool Has(uint32_t codepoint) const;         // the font draws it (not as the replacement)
  float ascent() const { return ascent_; }    // baked size, positive
  float descent() const { return descent_; }  // baked size, negative
  float lineGap() const { return lineGap_; }

 private:
  struct Impl;
  void Bake(uint32_t codepoint);
  std::shared_ptr<Impl> impl_;
  std::vector<uint8_t> pixels_;
  std::map<uint32_t, GlyphInfo> glyphs_;
  mutable std::map<uint64_t, float> kern_;
  GlyphInfo missing_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  bool changed_ = false;
  int changedRows_[2] = {0, 0};
};

// What PrepareUiAssets made for `fontPath`, moved out once (false when
// nothing was prepared for that font). `fontError` says why a font did not load.
bool TakePreparedUiAssets(const std::string& fontPath, SpriteAtlas* sprites, FontAtlas* font,
                          std::string* fontError);

// Lays a text out inside `rect` (pixels or canvas units, y down) at
// `pixelSize` per em: lines split at '\n', each aligned left, centre or right,
// the block centred vertically. Appends two triangles per visible glyph with
// uv in the font atlas and the given colour.
void LayoutText(FontAtlas& font, const std::string& text, const Rect& rect, float pixelSize,
                const std::string& align, Color color, std::vector<UIVertex>* out);

// The widest line of `text` and the height of its lines (an em each) at
// `pixelSize` per em, as LayoutText lays it out.
Vec2 TextExtent(FontAtlas& font, const std::string& text, float pixelSize);

// UTF-8 to code points; bad bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s);

// ---------------------------------------------------------------- particles

struct Particle {
  Vec3 position{0.f};
  Vec3 velocity{0.f};
  Color color{1.f};
  float age = 0, life = 1, size = 0.1f, spin = 0, angle = 0;
};

// Emitter parameters read from a ParticleEffect's style JSON (keys are
// documented in docs/architecture.md, "Particle styles").
struct ParticleStyle {
  std::string kind = "burst";  // a one-shot kind (all at Play, see burst()) or a continuous kind
  int count = 24;              // burst: particles per Play; continuous: per second
  float life = 1.f;
  float speed = 1.f;
  float size = 0.1f;
  float sizeEnd = -1.f;  // < 0: size * 0.3 for bursts, size * 1.8 for continuous kinds
  float gravity = 0.f;   // units per second squared, downward
  float drag = 0.f;      // fraction of velocity lost per second
  float spread = 180.f;  // cone half-angle in degrees about `direction`
  Vec3 direction{0.f, 1.f, 0.f};
  std::vector<Color> colors{Color(1.f)};
  bool additive = false;
  bool square = false;  // confetti flakes instead of soft dots
  bool burst() const {
    return kind == "burst" || kind == "confetti" || kind == "sparks" || kind == "ash" || kind == "juice" ||
           kind == "chips";
  }
};

ParticleStyle ParseParticleStyle(const nlohmann::json& style);

// One effect's live particles. Deterministic: a fixed-seed generator.
class ParticleSystem {
 public:
  // Emits for a new Play() (plays went up), keeps emitting while `playing`
  // for continuous kinds, and advances every particle by dt.
  void Update(const ParticleStyle& style, bool playing, int plays, const Mat4& emitter, float dt);
  void Clear() { particles_.clear(); }
  // No particles, and the plays up to `plays` taken as seen (no late burst).
  void Forget(int plays) {
    particles_.clear();
    seenPlays_ = plays;
  }
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  void Emit(const ParticleStyle& style, const Mat4& emitter, int n);
  float Random();  // [0, 1)
  std::vector<Particle> particles_;
  uint32_t seed_ = 0x9e3779b9u;
  int seenPlays_ = 0;
  float carry_ = 0.f;  // fractional particles owed to a continuous emitter
};

// ---------------------------------------------------------------- UI batches

// One UI vertex as the UI shader takes it.
struct UiVertex {
  Vec3 position{0.f};  // screen pixels (y down), or world space for world canvases
  Color color{1.f};
  Vec2 uv{0.f};     // the graphic's rect uv, or font atlas uv for text
  Vec4 shape{0.f};  // SpriteMode, radius / icon aspect / text weight, rect width, rect height
  Vec4 cell{0.f};   // icon cell in the sprite atlas (u, v of its top-left, width, height)
};

struct UiCanvasBatch {
  bool worldSpace = false;
  int sortOrder = 0;
  float depth = 0.f;   // world canvases: distance from the camera
  bool front = false;  // world canvases: drawn after those not in front
  std::vector<UiVertex> vertices;
};

struct UiSources {
  SpriteAtlas* sprites = nullptr;  // rasterises the icons the UI looks up
  FontAtlas* font = nullptr;  // receives the glyphs the texts need
  Vec3 cameraPosition{0.f};
  std::vector<std::string>* unknownSprites = nullptr;  // receives sprite names the atlas lacks
  bool screenCanvases = true, worldCanvases = true;     // which canvases are collected
};

// Full-screen plain rectangles at the start of the screen UI (a dimming
// overlay) tint everything drawn before them, which is only the 3D: they are
// taken off the batch and folded into one tint that the 3D picture keeps
// (color * mul + add), so a frame draws it only where the 3D changed, not
// over the whole screen. mul 0: the 3D is hidden.
struct UiTint {
  Vec3 add{0.f};
  float mul = 1.f;
  bool operator==(const UiTint&) const = default;
};
UiTint FoldLeadingScreenTint(std::vector<UiCanvasBatch>& batches, int width, int height);

// Every active, enabled image and text under an enabled canvas, in tree order
// per canvas (each graphic's triangles come from Graphic::BuildMesh, or from
// the text layout, then pass through the object's mesh modifiers). Screen
// canvases come first, in sort order; then world canvases, farthest first
// (those a presentation brings to the front after the others), with their
// vertices placed in the world. A presentation's opacity scales the alpha of
// every graphic under it; a subtree faded to nothing is left out.
std::vector<UiCanvasBatch> CollectUi(World& world, const UiSources& sources);

// ---------------------------------------------------------------- shaders

// The engine's own material kinds: `lit` and `unlit`.
MaterialKind LitMaterial();
MaterialKind UnlitMaterial();

struct ShaderSource {
  std::string vertex, fragment;
};
// The mesh program of a kind's statements (MaterialKind::fragment). Without
// shadows the variant skips the shadow-map lookup.
ShaderSource MeshShaderSource(const std::string& fragment, bool shadows);
ShaderSource ShadowShaderSource();
ShaderSource GlowShaderSource();
ShaderSource ParticleShaderSource();
// The 3D picture scaled onto the screen, tinted by a folded overlay (UiTint).
ShaderSource CompositeShaderSource();
// The UI shader comes in one variant per family of sprite modes.
inline constexpr int kUiFamilies = 5;
int UiFamily(int spriteMode);
ShaderSource UiShaderSource(int family);

// ---------------------------------------------------------------- dirty regions

// Pixels [x0, x1) x [y0, y1) of a target, GL window coordinates (origin at
// the bottom left).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
  bool Overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool operator==(const PixelRect&) const = default;
};
PixelRect Union(const PixelRect& a, const PixelRect& b);

// The pixels of a w x h target that world points can cover once projected
// by viewProj, grown by `pad` pixels and clipped to the target; the whole
// target when a point lies behind the eye.
PixelRect ProjectPoints(const Mat4& viewProj, const Vec3* points, int count, int width, int height, int pad);

// What changed on screen from one drawn frame to the next, as a few
// rectangles. Everything drawn is added each frame under a stable key with
// a hash of how it looks and the pixels it can cover; what appeared,
// vanished or looks different since the last frame leaves its old and its
// new pixels to redraw.
class DirtyRegions {
 public:
  // Beyond this share of the target one rect covers all of it.
  static constexpr double kMostOfTheScreen = 0.6;
  static constexpr size_t kMaxRects = 8;

  void Begin(int width, int height);
  void Add(uint64_t key, uint64_t hash, const PixelRect& rect);
  // Pixels to redraw whatever the keys say (a shadow that moved).
  void Touch(const PixelRect& rect);
  // The rects to redraw (none when nothing changed), merged where they
  // overlap; the whole target when `everything`, or when they would cover
  // most of it. The frame's entries become the next frame's reference.
  std::vector<PixelRect> Finish(bool everything);

 private:
  struct Entry {
    uint64_t hash = 0;
    PixelRect rect;
  };
  std::unordered_map<uint64_t, Entry> previous_, current_;
  std::vector<PixelRect> touched_;
  int width_ = 0, height_ = 0;
};

// ---------------------------------------------------------------- resolution

// The fraction of the screen's resolution the 3D is drawn at: it starts from
// the screen's pixel count and then follows the time between drawn frames,
// down by a step when frames come too slowly, up by a smaller step when they
// come fast, and not up again for a while after a step down (a scale that
// proved too costly is not retried at once). Always within [kMin, kMax], in
// steps of 0.05.
class ResolutionScale {
 public:
  static constexpr float kMin = PixelDensity::kCoarsestScene, kMax = 1.f;
  // The 3D gets at most about this many pixels to start with.
  static constexpr double kPixelBudget = 0.6e6;
  static constexpr int kWindow = 20;             // drawn frames per judgement
  static constexpr double kSlow = 1.0 / 48.0;    // mean interval: step down
  static constexpr double kFast = 1.0 / 80.0;    // mean interval: room to step up
  static constexpr double kHoldAfterDrop = 5.0;  // seconds of drawn frames before stepping up again

  static float ForPixels(int width, int height);
  void Reset(float start);
  // Adds the time since the previous drawn frame (intervals longer than
  // 0.1 s are stalls or idle waits and are ignored); returns the scale.
  float Update(double seconds);
  float value() const { return value_; }

 private:
  float value_ = 1.f;
  double sum_ = 0.0;
  int count_ = 0;
  double hold_ = 0.0;
};

// ---------------------------------------------------------------- images

// Writes RGBA rows (top row first) to a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);
// The same from rows laid out as PNG keeps them, each one byte (its filter's,
// free to overwrite) and then width * 4 bytes of RGBA, top row first: they
// are filtered in place, so the picture is held once.
bool WritePngRows(const std::string& path, int width, int height, std::vector<uint8_t>& rows,
                  std::string* error);

}  // namespace tare::render
