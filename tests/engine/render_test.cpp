// The renderer: procedural meshes and blend shapes, sprites, text layout, UI
// batches and particles without a GPU; then pictures through an EGL
// surfaceless context (skipped where none can be made).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/platform/Platform.h"
#include "engine/render/GLLocal.h"
#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "tests/support/Picture.h"
#include "tests/support/ScratchDir.h"

// The library's own PNG writer, for comparison (a definition of this file's own).
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop


namespace tare {
namespace {

using nlohmann::json;
using render::MeshData;

// Both the text layout tests and the GL fixture take this path. The layout tests skip when it does
// not load.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// EXPECT is used because gtest's ASSERT macros cannot sit in a function that returns a value. A
// failed generation is therefore reported but still returns whatever was filled in, so callers
// check for vertices before they index them.
MeshData Generate(const json& j) {
  MeshData m;
  std::string error;
  EXPECT_TRUE(render::GenerateMesh(j, &m, &error)) << j.dump() << ": " << error;
  return m;
}

// Compares each axis on its own, so the tolerance is per component and not a distance. A tolerance
// of 0 demands equal values.
void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// ---------------------------------------------------------------- meshes

struct ShapeCase {
  // JSON handed to Generate, and also the label printed when a check on the shape fails.
  const char* description;
  Vec3 boundsMin, boundsMax;
  bool convex;  // every face points away from the centre
};

const ShapeCase kShapes[] = {
    {R"({"shape":"box","size":[1,2,3]})", {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, true},
    {R"({"shape":"rounded_box","size":[1,0.5,2],"radius":0.1})", {-0.5f, -0.25f, -1}, {0.5f, 0.25f, 1}, true},
    {R"({"shape":"rounded_box","size":[1,1,1],"radius":0.5})",
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     true},
    {R"({"shape":"cylinder","radius":0.5,"height":2})", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {R"({"shape":"cylinder","radiusBottom":0.5,"radiusTop":0.25,"height":1})",
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     true},
    {R"({"shape":"cone","radius":0.5,"height":1})", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {R"({"shape":"sphere","radius":0.7})", {-0.7f, -0.7f, -0.7f}, {0.7f, 0.7f, 0.7f}, true},
    {R"({"shape":"capsule","radius":0.25,"height":1.5})",
     {-0.25f, -0.75f, -0.25f},
     {0.25f, 0.75f, 0.25f},
     true},
    {R"({"shape":"torus","radius":0.5,"tube":0.15})", {-0.65f, -0.15f, -0.65f}, {0.65f, 0.15f, 0.65f}, false},
    {R"({"shape":"plane","size":[2,1]})", {-1, 0, -0.5f}, {1, 0, 0.5f}, false},
    {R"({"shape":"disc","radius":0.4})", {-0.4f, 0, -0.4f}, {0.4f, 0, 0.4f}, false},
};

// Every triangle's winding agrees with its vertices' normals (front faces are
// what culling keeps), and on convex shapes points away from the centre.
void ExpectOutward(const MeshData& m, bool convex, const std::string& what) {
  // Taken from the bounds, so the shape need not stand at the origin.
  const Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
  // Failures are counted and reported once, so a wholly inverted mesh gives one message instead of
  // one for each triangle.
  int bad = 0;
  // Reads three indices at a time without range checks. The index count must be a multiple of 3
  // and each index must be below the vertex count.
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    // The right-hand rule makes this point towards the side from which a, b, c run
    // counter-clockwise. Its length is twice the triangle's area.
    const Vec3 n = glm::cross(b - a, c - a);
    // A collapsed triangle has no direction, so the sign tests below would judge rounding noise.
    if (glm::length(n) < 1e-9f) continue;  // poles and tips
    // The sum serves as well as the average, since only the sign of the dot product matters.
    const Vec3 avg = m.vertices[m.indices[t]].normal + m.vertices[m.indices[t + 1]].normal +
                     m.vertices[m.indices[t + 2]].normal;
    // Zero counts as bad too: a normal lying in the triangle's plane does not say which side is
    // the front.
    if (glm::dot(n, avg) <= 0.f) ++bad;
    // Compares the face normal with the direction from the centre to the triangle's centroid. This
    // catches a shape whose winding and normals agree but are both turned inside out.
    if (convex && glm::dot(n, (a + b + c) / 3.f - centre) <= 0.f) ++bad;
  }
  EXPECT_EQ(bad, 0) << what;
}

TEST(MeshShapes, BoundsNormalsAndWindingOfEveryShape) {
  for (const ShapeCase& c : kShapes) {
    const MeshData m = Generate(json::parse(c.description));
    // These three asserts stop the test before ExpectOutward indexes the vertex array with
    // unchecked values.
    ASSERT_FALSE(m.vertices.empty()) << c.description;
    ASSERT_EQ(m.indices.size() % 3, 0u) << c.description;
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << c.description;
    ExpectNear(m.boundsMin, c.boundsMin, 1e-4f, c.description);
    ExpectNear(m.boundsMax, c.boundsMax, 1e-4f, c.description);
    // The tolerance allows for rounding, but a normal left unnormalised after a scale or a blend
    // would fail.
    for (const auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f) << c.description;
    ExpectOutward(m, c.convex, c.description);
  }
}

TEST(MeshShapes, BoxHasFlatFacesAndSegmentsControlTheDetail) {
  const MeshData box = Generate(json::parse(R"({"shape":"box"})"));
  // Six faces with four corners each: a cube corner is stored three times because each face needs
  // its own normal. Two triangles per face make the 12.
  EXPECT_EQ(box.vertices.size(), 24u);
  EXPECT_EQ(box.triangleCount(), 12u);
  const MeshData coarse = Generate(json::parse(R"({"shape":"cylinder","segments":8})"));
  const MeshData fine = Generate(json::parse(R"({"shape":"cylinder","segments":32})"));
  // With 8 segments: 8 quads of two triangles on the side plus a fan of 8 on each cap, 16 + 16 =
  // 32.
  EXPECT_EQ(coarse.triangleCount(), 8u * 2 + 8 * 2);  // side quads and two caps
  const MeshData cone = Generate(json::parse(R"({"shape":"cone","segments":8})"));
  // The side takes one triangle per segment instead of two, and there is one base cap: 8 + 8 = 16.
  EXPECT_EQ(cone.triangleCount(), 8u + 8);  // no slivers at the tip
  // 32 segments give 64 + 64 = 128 triangles, four times the 32 of the coarse one, so the count is
  // linear in the segments.
  EXPECT_EQ(fine.triangleCount(), 4 * coarse.triangleCount());
}

TEST(MeshShapes, PartsComposeWithTheirOwnPoseAndColour) {
  // The first box covers x from 1.5 to 2.5. The second is 2 long but turned 90 degrees about z, so
  // it covers x from -2.5 to -1.5 and y from -1 to 1. The sphere, stretched three times in y,
  // reaches y = 1.5 and z = 1.5. Together they give the bounds expected below.
  const MeshData m = Generate(json::parse(R"({"parts":[
      {"shape":"box","size":[1,1,1],"offset":[2,0,0],"color":[1,0,0,1]},
      {"shape":"box","size":[2,1,1],"rotation":[0,0,90],"offset":[-2,0,0]},
      {"shape":"sphere","radius":0.5,"scale":[1,3,1],"offset":[0,0,1],"color":[0,0,1]}]})"));
  ExpectNear(m.boundsMin, {-2.5f, -1.5f, -0.5f}, 1e-4f, "min");
  ExpectNear(m.boundsMax, {2.5f, 1.5f, 1.5f}, 1e-4f, "max");
  int red = 0, blue = 0;
  for (const auto& v : m.vertices) {
    // Exact equality is enough because the colour is meant to pass from the part to its vertices
    // unchanged.
    if (v.color == Color(1, 0, 0, 1)) {
      ++red;
      EXPECT_NEAR(v.position.x, 2.f, 0.51f);
    }
    if (v.color == Color(0, 0, 1, 1)) ++blue;
  }
  // One box's worth of vertices: the second box names no colour and must not pick up its
  // neighbour's red.
  EXPECT_EQ(red, 24);
  EXPECT_GT(blue, 0);
  // The stretched sphere matters here, since a non-uniform scale changes the length of normals
  // unless they are normalised again.
  for (const auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
  // The parts lie apart, so pointing away from the common centre means nothing here; only the
  // agreement of winding and normals is checked.
  ExpectOutward(m, false, "parts");
}

TEST(MeshShapes, MirroringScaleKeepsFacesOutward) {
  // One negative scale factor mirrors the mesh and reverses its winding, so the triangles' index
  // order has to be turned back. The scale is tried on a whole shape here and on a part below.
  ExpectOutward(Generate(json::parse(R"({"shape":"cylinder","scale":[-1,1,1]})")), true, "mirrored cylinder");
  ExpectOutward(Generate(json::parse(R"({"parts":[{"shape":"box","scale":[1,-2,1]}]})")), true,
                "mirrored part");
}

TEST(MeshShapes, BadDescriptionsSayWhereAndWhat) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"shape":"pyramid"})", "/shape"},
      {R"({"shape":"box","size":[1,2]})", "/size"},
      {R"({"shape":"sphere","radius":"big"})", "/radius"},
      {R"({"parts":{"shape":"box"}})", "/parts"},
      {R"({"parts":[{"shape":"box"},{"size":[1,1,1]}]})", "/parts/1/shape"},
      {R"({"shape":"box","blendShapes":["wobble"]})", "/blendShapes/0/kind"},
      {R"({"shape":"cylinder","segments":1})", "/segments"},
      {R"([1,2,3])", "/"},
  };
  // Looks for the path of the faulty element inside the message, so the rest of the wording may
  // change. In "/parts/1/shape" the index counts from 0: the second part lacks its shape.
  for (const auto& [text, where] : cases) {
    std::string error;
    EXPECT_FALSE(ValidateMeshDescription(json::parse(text), &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << text << " -> " << error;
  }
}

// ---------------------------------------------------------------- blend shapes

TEST(BlendShapes, WeightsMorphBetweenTheBaseAndTheTarget) {
  // The two ways of naming a blend shape, a plain string and an object with an amount, are mixed
  // in one list. Their order here is the order of the weights below.
  const MeshData m = Generate(json::parse(R"({"shape":"cylinder","radius":0.5,"height":1,
      "blendShapes":["shrink",{"kind":"squeeze","amount":0.5}]})"));
  ASSERT_EQ(m.blendShapes.size(), 2u);
  // Applies the weights to a fresh vertex list and measures it through a temporary MeshData,
  // leaving the base mesh as it was. Weights run from 0 to 100, and a list shorter than the number
  // of shapes leaves the others without effect.
  auto bounds = [&](std::vector<float> weights) {
    std::vector<render::MeshVertex> out;
    render::ApplyBlendShapes(m, weights, &out);
    MeshData copy;
    copy.vertices = out;
    copy.ComputeBounds();
    for (const auto& v : out) EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
    return std::pair{copy.boundsMin, copy.boundsMax};
  };
  // Shrink keeps the base on the ground and lowers the top (0.6 of the height).
  EXPECT_NEAR(bounds({100}).second.y, -0.5f + 0.4f, 1e-4f);
  // Half the weight goes half the way: the height falls from 1 to 0.7, between the full 1 and the
  // 0.4 left at 100, measured up from the base at -0.5.
  EXPECT_NEAR(bounds({50}).second.y, -0.5f + 0.7f, 1e-4f);
  EXPECT_NEAR(bounds({100}).first.y, -0.5f, 1e-4f);
  // Weight 0 and no weights at all must both give back the base shape, with its top at 0.5.
  EXPECT_NEAR(bounds({0}).second.y, 0.5f, 1e-5f);
  EXPECT_NEAR(bounds({}).second.y, 0.5f, 1e-5f);
  // Squeeze presses it down and bulges it out.
  const auto squeezed = bounds({0, 100});
  // An amount of 0.5 takes away half the height while the base stays at -0.5, so the top comes to
  // 0. The leading 0 keeps shrink out of it.
  EXPECT_NEAR(squeezed.second.y, 0.f, 1e-4f);
  // The radius started at 0.5, so it has to grow by more than 0.04.
  EXPECT_GT(squeezed.second.x, 0.54f);
}

// ---------------------------------------------------------------- sprites

class SpriteAtlasTest : public ::testing::Test {
 protected:
  // gtest runs this once before the first test of the suite, so the tests share one built atlas
  // and only read it.
  static void SetUpTestSuite() {
    atlas_ = new render::SpriteAtlas;
    atlas_->Build();
  }
  static void TearDownTestSuite() { delete atlas_; }
  // Fraction of a cell's texels that are opaque, and that are clear.
  static std::pair<float, float> Coverage(const render::SpriteCell& c) {
    // Texels with partial alpha, such as soft edges, count as neither, so the two fractions need
    // not add up to 1.
    int opaque = 0, clear = 0;
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) {
        // Pixels are RGBA bytes in rows of kSize texels, so the alpha of (x, y) is at (y * kSize +
        // x) * 4 + 3. The cell's own width must not be used as the row length.
        const uint8_t a = atlas_->pixels()[(size_t(y) * render::SpriteAtlas::kSize + size_t(x)) * 4 + 3];
        opaque += a == 255, clear += a == 0;
      }
    // Made a float first, as dividing the integer counts would round the fractions down to 0 or 1.
    const float n = float(c.w * c.h);
    return {opaque / n, clear / n};
  }
  static render::SpriteAtlas* atlas_;
};
render::SpriteAtlas* SpriteAtlasTest::atlas_ = nullptr;

TEST_F(SpriteAtlasTest, EveryNamedSpriteResolvesAndIconsAreRealShapes) {
  for (const std::string& name : render::SpriteAtlas::Names()) {
    const render::SpriteInfo info = atlas_->Find(name);
    EXPECT_TRUE(info.known) << name;
    // Sprites in another mode are not judged by texels, so coverage is measured for atlas cells
    // alone.
    if (info.mode != render::SpriteMode::Atlas) continue;
    const auto [opaque, clear] = Coverage(info.cell);
    // Together the two limits rule out a blank cell and a cell filled edge to edge; both would
    // resolve by name and still show no icon.
    EXPECT_GT(opaque, 0.05f) << name;
    EXPECT_GT(clear, 0.1f) << name;
  }
  // Spelled out because the loop above checks only what Names() lists: a sprite dropped from that
  // list would otherwise go unnoticed.
  for (const char* name :
       {"music_on", "music_off", "vibrate_on", "vibrate_off", "switch_on", "switch_off", "hand", "logo",
        "back", "replay", "next", "badge", "rounded", "circle", "button", "white"})
    EXPECT_TRUE(atlas_->Find(name).known) << name;
}

TEST_F(SpriteAtlasTest, IconPrefixAndUnknownNames) {
  const render::SpriteInfo plain = atlas_->Find("back"), prefixed = atlas_->Find("icon_back");
  EXPECT_EQ(prefixed.mode, render::SpriteMode::Atlas);
  // The prefixed name must lead to the very same cell, not to a second copy of the icon.
  EXPECT_EQ(prefixed.cell.x, plain.cell.x);
  EXPECT_EQ(prefixed.cell.y, plain.cell.y);
  const render::SpriteInfo unknown = atlas_->Find("no_such_sprite");
  EXPECT_FALSE(unknown.known);
  // An unknown name still yields something drawable, with the known flag telling the two apart.
  EXPECT_EQ(unknown.mode, render::SpriteMode::Solid);
}

TEST_F(SpriteAtlasTest, OnAndOffIconsDifferAndCellsDoNotOverlap) {
  // Copies a cell's RGBA rows into one vector. Comparing two of these also compares the cell
  // sizes, through the vectors' lengths.
  auto pixels = [&](const char* name) {
    const render::SpriteCell c = atlas_->Find(name).cell;
    std::vector<uint8_t> out;
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x)
        for (int k = 0; k < 4; ++k)
          out.push_back(
              atlas_->pixels()[(size_t(y) * render::SpriteAtlas::kSize + size_t(x)) * 4 + size_t(k)]);
    return out;
  };
  EXPECT_NE(pixels("switch_on"), pixels("switch_off"));
  EXPECT_NE(pixels("music_on"), pixels("music_off"));
  EXPECT_NE(pixels("vibrate_on"), pixels("vibrate_off"));
  std::vector<render::SpriteCell> cells;
  for (const std::string& name : render::SpriteAtlas::Names())
    if (atlas_->Find(name).mode == render::SpriteMode::Atlas) cells.push_back(atlas_->Find(name).cell);
  // Starting j after i takes each pair once and never compares a cell with itself.
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j) {
      const auto& a = cells[i];
      const auto& b = cells[j];
      // Two rectangles are apart when one ends before the other begins on at least one axis. With
      // <=, cells that share an edge still pass.
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
}

// Icons are rasterised as they are first looked up; whatever the order, the
// atlas ends texel for texel, on every mipmap level, as drawn all at once,
// and what changed covers each icon looked up (only it, when all were drawn
// ahead).
TEST_F(SpriteAtlasTest, IconsDrawnOneByOneInAnyOrderEndAsTheWholeAtlas) {
  std::vector<std::string> icons;
  for (const std::string& name : render::SpriteAtlas::Names())
    if (atlas_->Find(name).mode == render::SpriteMode::Atlas) icons.push_back(name);
  render::SpriteAtlas whole;
  whole.Build();
  whole.RasteriseAll();
  for (unsigned seed : {1u, 2u, 3u}) {
    render::SpriteAtlas lazy;
    lazy.Build();
    EXPECT_EQ(lazy.TakeChanged().w, 0) << "nothing is drawn before it is looked up";
    std::vector<std::string> order = icons;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (size_t i = 0; i < order.size() / 2; ++i) {
      const render::SpriteCell cell = lazy.Find(order[i]).cell, changed = lazy.TakeChanged();
      EXPECT_TRUE(changed.x <= cell.x && changed.y <= cell.y && changed.x + changed.w >= cell.x + cell.w &&
                  changed.y + changed.h >= cell.y + cell.h)
          << order[i];
    }
    EXPECT_FALSE(lazy.complete());
    lazy.RasteriseAll();
    EXPECT_TRUE(lazy.complete());
    ASSERT_EQ(lazy.levels().size(), whole.levels().size());
    for (size_t level = 0; level < whole.levels().size(); ++level)
      EXPECT_TRUE(lazy.levels()[level] == whole.levels()[level]) << "level " << level << ", seed " << seed;
  }
  // Drawn ahead on another thread: nothing counts as changed until it is
  // looked up, and then only its cell.
  render::SpriteAtlas ahead;
  ahead.Build();
  ahead.DrawAll();
  EXPECT_EQ(ahead.TakeChanged().w, 0);
  const render::SpriteCell logo = ahead.Find("logo").cell, changed = ahead.TakeChanged();
  EXPECT_TRUE(changed.x == logo.x && changed.y == logo.y && changed.w == logo.w && changed.h == logo.h);
  EXPECT_TRUE(ahead.levels() == whole.levels());
}

// ---------------------------------------------------------------- text

class TextLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new render::FontAtlas;
    std::string error;
    // The comma expression deletes the font and yields nullptr, so a failed load leaves exactly
    // the state that SetUp tests for.
    if (!font_->Load(kFont, &error)) font_ = (delete font_, nullptr);
  }
  static void TearDownTestSuite() { delete font_; }
  // A skip in SetUp keeps the test body from running, so the bodies can use font_ without a check
  // of their own.
  void SetUp() override {
    if (!font_) GTEST_SKIP() << "no font at " << kFont;
  }
  struct Box {
    // Starts inside out so that the first vertex sets all four sides. If nothing is laid out, x0
    // stays greater than x1.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  };
  // Measures the glyph quads that LayoutText emits, which need not end exactly at the edges of the
  // text. The callers' tolerances leave room for that.
  static Box Layout(const std::string& text, Rect r, float size, const std::string& align) {
    std::vector<UIVertex> v;
    render::LayoutText(*font_, text, r, size, align, Color(1.f), &v);
    Box b;
    for (const UIVertex& p : v) {
      b.x0 = std::min(b.x0, p.position.x), b.x1 = std::max(b.x1, p.position.x);
      b.y0 = std::min(b.y0, p.position.y), b.y1 = std::max(b.y1, p.position.y);
    }
    return b;
  }
  static render::FontAtlas* font_;
};
render::FontAtlas* TextLayoutTest::font_ = nullptr;

TEST_F(TextLayoutTest, AlignmentPlacesTheLineInsideTheRect) {
  const Rect r{100, 50, 400, 100};
  const Box centre = Layout("TARE", r, 48, "center");
  // The gap on the left must match the gap on the right. The rect covers x from 100 to 500, so a
  // line from 220 to 380 would leave 120 on both sides.
  EXPECT_NEAR((centre.x0 - r.x) - (r.x + r.w - centre.x1), 0.f, 6.f);
  // The middle of the rect is at 50 + 100 * 0.5 = 100.
  EXPECT_NEAR((centre.y0 + centre.y1) * 0.5f, r.y + r.h * 0.5f, 6.f);
  EXPECT_NEAR(Layout("TARE", r, 48, "left").x0, r.x, 6.f);
  EXPECT_NEAR(Layout("TARE", r, 48, "right").x1, r.x + r.w, 6.f);
}

TEST_F(TextLayoutTest, SizeScalesAndLinesStack) {
  const Rect r{0, 0, 1000, 1000};
  const Box small = Layout("LEVEL 1", r, 30, "center"), big = Layout("LEVEL 1", r, 60, "center");
  // Twice the font size must give twice the width, apart from 2 pixels of rounding.
  EXPECT_NEAR(big.x1 - big.x0, 2.f * (small.x1 - small.x0), 2.f);
  const Box two = Layout("A\nA", r, 40, "center");
  // A second line adds nearly a whole line of height; if the newline were ignored, the ratio would
  // stay at 1.
  EXPECT_GT(two.y1 - two.y0, 1.8f * (Layout("A", r, 40, "center").y1 - Layout("A", r, 40, "center").y0));
  std::vector<UIVertex> v;
  render::LayoutText(*font_, "A B", r, 40, "center", Color(1.f), &v);
  // Two visible glyphs of two triangles each, 2 * 6 = 12 vertices.
  EXPECT_EQ(v.size(), 12u);  // a space draws nothing
  // Cleared so that the next check sees only what the empty string produces.
  v.clear();
  render::LayoutText(*font_, "", r, 40, "center", Color(1.f), &v);
  EXPECT_TRUE(v.empty());
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
  // Covers sequences of one, two and three bytes: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, and E2 80
  // A6 gives 0x2026.
  EXPECT_EQ(render::DecodeUtf8("A\xC3\xA9\xE2\x80\xA6"), (std::vector<uint32_t>{'A', 0xE9, 0x2026}));
  // FF can never start a sequence, and C3 at the end lacks its second byte. Each becomes one
  // U+FFFD, and decoding goes on with the next byte. The literal is split because B is a hex digit
  // and would otherwise be read as part of the \xFF escape.
  EXPECT_EQ(render::DecodeUtf8("\xFF"
                               "B\xC3"),
            (std::vector<uint32_t>{0xFFFD, 'B', 0xFFFD}));
}

// ---------------------------------------------------------------- UI batches

class PaintRed : public MeshModifier {
  TARE_COMPONENT(PaintRed)
  void ModifyMesh(std::vector<UIVertex>& tris) override {
    // Overwrites whatever colour the graphic gave its vertices, so a red vertex in a batch proves
    // that the modifier ran after the quad was built.
    for (UIVertex& v : tris) v.color = Color(1, 0, 0, 1);
  }
};

// The anchors stay at their defaults, where sizeDelta is the element's full size. A test that
// stretches the anchors has to set sizeDelta again, because it then adds to the stretched span.
Object& UiElement(World& w, Object& parent, const std::string& name, Vec2 pos, Vec2 size) {
  Object& o = w.CreateObject(name, &parent);
  auto& rt = o.Add<RectTransform>();
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return o;
}

TEST(UiBatches, TreeOrderActiveEnabledAndModifiers) {
  World w;
  // Half of the 1080 x 1920 reference, so canvas units turn into pixels at a factor of 0.5.
  w.screen() = Screen{540, 960};
  Object& ui = w.CreateObject("UI");
  ui.Add<Canvas>();
  Object& panel = UiElement(w, ui, "Panel", {0, 0}, {400, 400});
  panel.Add<Image>().sprite = "rounded";
  Object& hidden = UiElement(w, panel, "Hidden", {0, 0}, {50, 50});
  hidden.Add<Image>();
  // Two separate ways of not being drawn: here the whole object is inactive, while below only the
  // Image component is disabled.
  hidden.SetActive(false);
  Object& disabled = UiElement(w, panel, "Disabled", {0, 0}, {50, 50});
  disabled.Add<Image>().SetEnabled(false);
  Object& icon = UiElement(w, panel, "Icon", {0, 0}, {100, 100});
  icon.Add<Image>().sprite = "back";
  icon.Add<PaintRed>();
  render::SpriteAtlas atlas;
  atlas.Build();
  std::vector<std::string> unknown;
  // No font is passed, since no element here has text.
  const auto batches = render::CollectUi(w, {&atlas, nullptr, Vec3(0.f), &unknown});
  ASSERT_EQ(batches.size(), 1u);
  const auto& v = batches[0].vertices;
  // Two graphics of six vertices each, so index 0 is the start of the panel and index 6 the start
  // of the icon. A parent drawn after its child would swap them.
  ASSERT_EQ(v.size(), 12u);  // the panel, then the icon
  // The sprite mode travels to the shader as a float vertex attribute, hence the casts.
  EXPECT_EQ(int(v[0].shape.x), int(render::SpriteMode::Rounded));
  EXPECT_EQ(int(v[6].shape.x), int(render::SpriteMode::Atlas));
  EXPECT_EQ(v[6].color, Color(1, 0, 0, 1));
  // The rect's size in pixels travels with every vertex (540 / 1080 = 0.5).
  EXPECT_FLOAT_EQ(v[0].shape.z, 200.f);
  EXPECT_TRUE(unknown.empty());
}

TEST(UiBatches, WorldCanvasesArePlacedOnTheirObjectAfterTheScreen) {
  World w;
  w.screen() = Screen{540, 960};
  Object& ui = w.CreateObject("UI");
  ui.Add<Canvas>();
  UiElement(w, ui, "Dot", {0, 0}, {10, 10}).Add<Image>().sprite = "mystery";
  Object& badge = w.CreateObject("Badge");
  badge.transform().SetLocalPosition({3, 4, 5});
  auto& canvas = badge.Add<Canvas>();
  canvas.worldSpace = true;
  canvas.worldUnitsPerPixel = 0.01f;
  badge.Add<RectTransform>().sizeDelta = {200, 100};
  Object& back = w.CreateObject("Back", &badge);
  auto& rt = back.Add<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  back.Add<Image>();
  render::SpriteAtlas notBuilt;  // knows the shader's own shapes only
  std::vector<std::string> unknown;
  const auto batches = render::CollectUi(w, {&notBuilt, nullptr, Vec3(0.f), &unknown});
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_FALSE(batches[0].worldSpace);
  ASSERT_TRUE(batches[1].worldSpace);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const auto& v : batches[1].vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
  // The page (200 x 100 units at 0.01) is centred on the object, in its plane.
  ExpectNear(lo, {2, 3.5f, 5}, 1e-4f, "low corner");
  ExpectNear(hi, {4, 4.5f, 5}, 1e-4f, "high corner");
  EXPECT_EQ(unknown, std::vector<std::string>{"mystery"});
  // A badge follows its prop's drawn pose.
  badge.Add<Presentation>().offset = {0, 1, 0};
  const auto lifted = render::CollectUi(w, {&notBuilt, nullptr, Vec3(0.f), &unknown});
  ASSERT_EQ(lifted.size(), 2u);
  lo = Vec3(1e9f);
  for (const auto& v : lifted[1].vertices) lo = glm::min(lo, v.position);
  ExpectNear(lo, {2, 4.5f, 5}, 1e-4f, "low corner, drawn");
}

// A presentation's opacity reaches every graphic under it (times the
// graphic's own), a subtree faded out is left out, and a world canvas brought
// to the front is drawn after every other, nearer ones too.
TEST(UiBatches, PresentationsFadeGraphicsAndBringAWorldCanvasToTheFront) {
  World w;
  w.screen() = Screen{540, 960};
  Object& ui = w.CreateObject("UI");
  ui.Add<Canvas>();
  Object& overlay = UiElement(w, ui, "Overlay", {0, 0}, {100, 100});
  overlay.Add<Image>().color = Color(0, 0, 0, 0.5f);
  Object& prompt = UiElement(w, overlay, "Prompt", {0, 0}, {50, 50});
  prompt.Add<Image>().color = Color(1, 1, 1, 0.8f);
  auto badge = [&](const char* name, float z) -> Object& {
    Object& b = w.CreateObject(name);
    b.transform().SetLocalPosition({0, 0, z});
    auto& canvas = b.Add<Canvas>();
    canvas.worldSpace = true;
    canvas.worldUnitsPerPixel = 0.01f;
    b.Add<RectTransform>().sizeDelta = {100, 50};
    UiElement(w, b, "Back", {0, 0}, {100, 50}).Add<Image>();
    return b;
  };
  Object& far = badge("Far", 20.f);
  badge("Near", 10.f);
  render::SpriteAtlas notBuilt;
  auto collect = [&] { return render::CollectUi(w, {&notBuilt, nullptr, Vec3(0.f), nullptr}); };
  auto alphas = [](const render::UiCanvasBatch& b) {
    std::vector<float> a;
    for (size_t i = 0; i < b.vertices.size(); i += 6) a.push_back(b.vertices[i].color.a);
    return a;
  };
  auto worldOrder = [](const std::vector<render::UiCanvasBatch>& batches) {
    std::vector<float> z;
    for (const auto& b : batches)
      if (b.worldSpace) z.push_back(b.vertices.front().position.z);
    return z;
  };

  auto batches = collect();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(alphas(batches[0]), (std::vector<float>{0.5f, 0.8f}));
  EXPECT_EQ(worldOrder(batches), (std::vector<float>{20.f, 10.f}));  // far to near

  prompt.Add<Presentation>().alpha = 0.5f;
  overlay.Add<Presentation>().alpha = 0.5f;
  far.Add<Presentation>().front = true;
  batches = collect();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(alphas(batches[0]), (std::vector<float>{0.25f, 0.2f}));
  EXPECT_EQ(worldOrder(batches), (std::vector<float>{10.f, 20.f}));
  EXPECT_TRUE(batches[2].front);

  prompt.Get<Presentation>()->alpha = 0.f;
  batches = collect();
  EXPECT_EQ(alphas(batches[0]), (std::vector<float>{0.25f}));
}

// A lingering presentation keeps the graphics of a deactivated object (and
// its children) drawn at its opacity while its parent is shown; the object
// stays hidden to everything but the picture.
TEST(UiBatches, ALingeringPresentationDrawsAHiddenSubtreeUntilItsParentGoes) {
  World w;
  w.screen() = Screen{540, 960};
  Object& ui = w.CreateObject("UI");
  ui.Add<Canvas>();
  Object& panel = UiElement(w, ui, "Panel", {0, 0}, {400, 400});
  Object& overlay = UiElement(w, panel, "Overlay", {0, 0}, {100, 100});
  overlay.Add<Image>().color = Color(0, 0, 0, 0.5f);
  Object& prompt = UiElement(w, overlay, "Prompt", {0, 0}, {50, 50});
  prompt.Add<Image>().color = Color(1, 1, 1, 0.8f);
  render::SpriteAtlas notBuilt;
  auto alphas = [&] {
    std::vector<float> a;
    for (const auto& b : render::CollectUi(w, {&notBuilt, nullptr, Vec3(0.f), nullptr}))
      for (size_t i = 0; i < b.vertices.size(); i += 6) a.push_back(b.vertices[i].color.a);
    return a;
  };
  overlay.SetActive(false);
  EXPECT_TRUE(alphas().empty());
  EXPECT_FALSE(DrawnActive(prompt));

  Presentation& p = overlay.Add<Presentation>();
  p.alpha = 0.5f;
  EXPECT_TRUE(alphas().empty()) << "an inactive object is drawn only while it lingers";
  p.linger = true;
  EXPECT_EQ(alphas(), (std::vector<float>{0.25f, 0.4f}));
  EXPECT_TRUE(DrawnActive(prompt));
  EXPECT_FALSE(overlay.activeInHierarchy());

  panel.SetActive(false);  // the parent's own hiding is not held back
  EXPECT_TRUE(alphas().empty());
  EXPECT_FALSE(DrawnActive(prompt));
  panel.SetActive(true);
  p.SetEnabled(false);
  EXPECT_TRUE(alphas().empty());
}

// A presentation's scale on a screen canvas draws its subtree larger about
// the centre of its object's rect, nested scales composing; the rects the
// touches see stay as they were.
TEST(UiBatches, APresentationScalesAScreenSubtreeAboutItsRectCentre) {
  World w;
  w.screen() = Screen{1080, 1920};
  Object& ui = w.CreateObject("UI");
  ui.Add<Canvas>();
  Object& overlay = UiElement(w, ui, "Overlay", {0, 0}, {400, 400});
  Object& prompt = UiElement(w, overlay, "Prompt", {100, 0}, {100, 50});
  prompt.Add<Image>();
  render::SpriteAtlas notBuilt;
  auto box = [&] {
    Vec2 lo(1e9f), hi(-1e9f);
    for (const auto& b : render::CollectUi(w, {&notBuilt, nullptr, Vec3(0.f), nullptr}))
      for (const auto& v : b.vertices)
        lo = glm::min(lo, Vec2(v.position)), hi = glm::max(hi, Vec2(v.position));
    return std::pair{lo, hi};
  };
  const auto [lo, hi] = box();
  const Vec2 centre = 0.5f * (lo + hi), size = hi - lo;
  const Rect touched = prompt.Get<RectTransform>()->screenRect();

  prompt.Add<Presentation>().scale = 1.5f;
  auto [lo2, hi2] = box();
  ExpectNear(Vec3(0.5f * (lo2 + hi2), 0), Vec3(centre, 0), 1e-3f, "the centre stays");
  ExpectNear(Vec3(hi2 - lo2, 0), Vec3(1.5f * size, 0), 1e-3f, "the size grows");

  overlay.Add<Presentation>().scale = 2.f;  // about the overlay's centre, after the prompt's own
  const Vec2 outer = overlay.Get<RectTransform>()->screenRect().center();
  std::tie(lo2, hi2) = box();
  ExpectNear(Vec3(0.5f * (lo2 + hi2), 0), Vec3(outer + 2.f * (centre - outer), 0), 1e-3f, "nested centre");
  ExpectNear(Vec3(hi2 - lo2, 0), Vec3(3.f * size, 0), 1e-3f, "nested size");
  const Rect after = prompt.Get<RectTransform>()->screenRect();
  EXPECT_EQ(after.x, touched.x);
  EXPECT_EQ(after.w, touched.w);
}

// ---------------------------------------------------------------- presentation

// The drawn pose composes the presentations from the object up (each about
// its own object's position) over the object's own pose, which stays as it is.
TEST(DrawnPose, PresentationsComposeOverThePoseAndLeaveItAlone) {
  World w;
  Object& parent = w.CreateObject("Parent");
  parent.transform().SetLocalPosition({1, 0, 0});
  Object& child = w.CreateObject("Child", &parent);
  child.transform().SetLocalPosition({0, 2, 0});
  // Compared exactly: without presentations the drawn matrix must equal the object's own, with no
  // rounding from an identity step.
  EXPECT_EQ(DrawnLocalToWorld(child), child.transform().localToWorld());  // none yet

  Presentation& up = parent.Add<Presentation>();
  up.offset = {0, 0, 3};
  up.turn = QuatFromEuler({0, 90, 0});  // +z goes to +x
  Presentation& own = child.Add<Presentation>();
  own.scale = 2.f;
  // The child's origin is unmoved by its own scale, and it lies on the axis of the parent's turn,
  // so only the offset of 3 in z shows.
  const Vec3 drawnChild = Vec3(DrawnLocalToWorld(child) * Vec4(0, 0, 0, 1));
  const Vec3 drawnPoint = Vec3(DrawnLocalToWorld(child) * Vec4(0, 0, 1, 1));
  // The child's point (1, 2, 1) is scaled about the child (1, 2, 0) to (1, 2, 2),
  // turned about the parent (1, 0, 0) to (3, 2, 0), and moved by (0, 0, 3).
  ExpectNear(drawnChild, {1, 2, 3}, 1e-5f, "child's origin");
  ExpectNear(drawnPoint, {3, 2, 3}, 1e-5f, "a point of the child");
  // The drawn pose is worked out on the side and must not be written back to the transform.
  ExpectNear(child.transform().position(), {1, 2, 0}, 1e-6f, "the pose itself");

  // The nearest glow wins; none reads as strength 0.
  EXPECT_EQ(DrawnGlow(child).a, 0.f);
  // Set on the parent, yet read through the child: the search goes up from the object asked about.
  up.glow = Color(1, 0, 0, 0.5f);
  EXPECT_EQ(DrawnGlow(child), Color(1, 0, 0, 0.5f));
  own.glow = Color(0, 1, 0, 0.8f);
  EXPECT_EQ(DrawnGlow(child), Color(0, 1, 0, 0.8f));
  // A disabled presentation is passed over, so the parent's glow shows through again.
  own.SetEnabled(false);
  EXPECT_EQ(DrawnGlow(child), Color(1, 0, 0, 0.5f));
}

TEST(DrawnPose, TheCameraIsDrawnFromItsPresentedPose) {
  World w;
  Object& o = w.CreateObject("Camera");
  o.transform().SetLocalPosition({0, 0, -5});
  Camera& cam = o.Add<Camera>();
  Presentation& shake = o.Add<Presentation>();
  shake.offset = {0.5f, 0, 1};
  // A view matrix takes the eye to the origin. The drawn eye is at (0, 0, -5) + (0.5, 0, 1) =
  // (0.5, 0, -4), so that point must come out as zero.
  const Vec3 eye = Vec3(DrawnView(cam) * Vec4(0.5f, 0, -4, 1));
  ExpectNear(eye, {0, 0, 0}, 1e-5f, "the drawn eye sits at the offset position");
  // The camera's own view still has its eye at the unshaken position.
  ExpectNear(Vec3(cam.view() * Vec4(0, 0, -5, 1)), {0, 0, 0}, 1e-5f, "its own view");
}

// ---------------------------------------------------------------- particles

TEST(Particles, BurstsAtPlayContinuousWhilePlayingAllDie) {
  const render::ParticleStyle burst = render::ParticleStyle{};
  render::ParticleSystem a, b;
  // Not playing and never played, so nothing may be emitted.
  a.Update(burst, false, 0, Mat4(1.f), 0.01f);
  EXPECT_TRUE(a.particles().empty());
  // The third argument stands for the number of plays. Repeating the value 1 in the updates below
  // must not set off another burst.
  a.Update(burst, true, 1, Mat4(1.f), 0.01f);
  b.Update(burst, true, 1, Mat4(1.f), 0.01f);
  EXPECT_EQ(a.particles().size(), size_t(burst.count));
  a.Update(burst, true, 1, Mat4(1.f), 0.01f);
  EXPECT_EQ(a.particles().size(), size_t(burst.count));  // one burst per Play
  // Brings b to the same number of steps as a, so that the two can be compared particle by
  // particle.
  b.Update(burst, true, 1, Mat4(1.f), 0.01f);
  for (size_t i = 0; i < a.particles().size(); ++i)
    ASSERT_EQ(a.particles()[i].position, b.particles()[i].position);  // deterministic
  // Another 1.5 seconds in steps of 0.01, longer than the default particles live. Still playing,
  // the effect must not refill itself.
  for (int i = 0; i < 150; ++i) a.Update(burst, true, 1, Mat4(1.f), 0.01f);
  EXPECT_TRUE(a.particles().empty());

  const render::ParticleStyle steam =
      render::ParseParticleStyle(json::parse(R"({"kind":"steam","count":50,"life":2})"));
  render::ParticleSystem s;
  // One second of steam. With a count of 50 and a life of 2 seconds none has died yet, so about 50
  // alive means that the count is a rate per second for continuous kinds.
  for (int i = 0; i < 100; ++i) s.Update(steam, true, 1, Mat4(1.f), 0.01f);
  EXPECT_NEAR(double(s.particles().size()), 50.0, 1.0);
  // Three seconds without playing outlast the life of 2: emission stops at once and the particles
  // already out die in their own time.
  for (int i = 0; i < 300; ++i) s.Update(steam, false, 1, Mat4(1.f), 0.01f);
  EXPECT_TRUE(s.particles().empty());
}

// The one-shot looks (grinding sparks, charring ash, fruit juice, wood chips)
// emit once at Play and are gone after their life, however long the effect
// stays playing; none of them is the party confetti.
TEST(Particles, OneShotLooksEmitOnceAndDie) {
  // Serves as the reference palette; a kind that fell back to the confetti colours would match it.
  const render::ParticleStyle confetti = render::ParseParticleStyle(json::parse(R"({"kind":"confetti"})"));
  for (const char* kind : {"sparks", "ash", "juice", "chips"}) {
    const render::ParticleStyle s = render::ParseParticleStyle(json{{"kind", kind}});
    EXPECT_TRUE(s.burst()) << kind;
    EXPECT_NE(s.colors, confetti.colors) << kind;
    render::ParticleSystem p;
    p.Update(s, true, 1, Mat4(1.f), 0.01f);
    EXPECT_EQ(p.particles().size(), size_t(s.count)) << kind;
    // Three more seconds with the same play number and playing still true, so only a second
    // emission could keep particles alive.
    for (int i = 0; i < 300; ++i) p.Update(s, true, 1, Mat4(1.f), 0.01f);
    EXPECT_TRUE(p.particles().empty()) << kind;
  }
}

TEST(Particles, StyleKeysAndTheirDefaults) {
  // "lifetime" is accepted here for what the steam style above calls "life". The single "color"
  // goes in front of the "colors" list, and a colour of three numbers gets alpha 1.
  const auto s = render::ParseParticleStyle(json::parse(
      R"({"kind":"burst","count":12,"lifetime":0.5,"speed":2,"size":0.3,"gravity":4,"color":[1,0,0,1],
          "colors":[[0,1,0]],"shape":"square"})"));
  EXPECT_EQ(s.count, 12);
  EXPECT_FLOAT_EQ(s.life, 0.5f);
  EXPECT_FLOAT_EQ(s.speed, 2.f);
  EXPECT_FLOAT_EQ(s.gravity, 4.f);
  EXPECT_EQ(s.colors, (std::vector<Color>{Color(1, 0, 0, 1), Color(0, 1, 0, 1)}));
  EXPECT_TRUE(s.square);
  // The confetti names no shape, so being square comes from its kind.
  EXPECT_TRUE(render::ParseParticleStyle(json::parse(R"({"kind":"confetti"})")).square);
  EXPECT_FALSE(render::ParseParticleStyle(json::parse(R"({"kind":"smoke"})")).burst());
  // Values of the wrong type do not stop the parsing: the count falls back to its default and the
  // palette still holds one colour to draw with.
  const auto junk = render::ParseParticleStyle(json::parse(R"({"count":"many","colors":5})"));
  EXPECT_EQ(junk.count, render::ParticleStyle{}.count);
  EXPECT_EQ(junk.colors.size(), 1u);
}

// ---------------------------------------------------------------- pictures (EGL)

using test::Picture;

// Asks for a strong red that is at least twice the other channels, so shaded faces still pass. The
// background (51, 153, 51) fails on the first condition.
bool Reddish(glm::ivec3 c) {
  return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b;
}
// The margin over green is smaller than the one over red, because the blues drawn here contain
// more green than red.
bool Bluish(glm::ivec3 c) {
  return c.b > 90 && c.b > c.r + 40 && c.b > c.g + 10;
}

// A small world with a camera at (0, 0, -5) looking along +Z and a light.
class RenderImages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // One context is made for the whole suite and handed to a static pointer. Exactly one of
    // context_ and skipReason_ gets set, so SetUp may dereference the reason whenever the context
    // is null.
    context_ = HeadlessGLContext::Create(&error).release();
    if (!context_) skipReason_ = new std::string("no EGL context: " + error);
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  void SetUp() override {
    if (!context_) GTEST_SKIP() << *skipReason_;
    // The context must be current before the renderer is created below, since GL calls act on the
    // calling thread's current context.
    ASSERT_TRUE(context_->MakeCurrent());
    // Sets the size of the pictures, on which the pixel positions in the tests depend.
    world_.screen() = Screen{160, 240};
    Object& cam = world_.CreateObject("Camera");
    cam.transform().SetLocalPosition({0, 0, -5});
    camera_ = &cam.Add<Camera>();
    camera_->background = Color(0.2f, 0.6f, 0.2f, 1.f);
    world_.CreateObject("Light").Add<Light>().object().transform().SetLocalEulerAngles({50, 20, 0});
    GLRendererOptions options;
    options.fontPath = kFont;
    std::string error;
    renderer_ = CreateGLRenderer(options, &error);
    ASSERT_TRUE(renderer_) << error;
    // The world is given a plain pointer; the fixture keeps the ownership.
    world_.SetRenderer(renderer_.get());
  }
  void TearDown() override {
    // The world outlives TearDown, so it is detached before the renderer it points to is
    // destroyed. The shared context is still there for the renderer's clean-up.
    world_.SetRenderer(nullptr);
    renderer_.reset();
  }
  // Returns the component; tests reach the object itself through object().
  MeshRenderer& AddMesh(const std::string& name, const char* mesh, Color color, Vec3 pos = Vec3(0.f)) {
    Object& o = world_.CreateObject(name);
    o.transform().SetLocalPosition(pos);
    auto& r = o.Add<MeshRenderer>();
    r.mesh = json::parse(mesh);
    r.material.color = color;
    return r;
  }
  // Each shot also moves the world on by 0.01 seconds, so tests that compare two pictures exactly
  // rely on scenes where nothing else moves.
  Picture Shoot() {
    world_.Frame(0.01);
    return test::CapturePicture(*renderer_, "render");
  }
  static HeadlessGLContext* context_;
  static std::string* skipReason_;
  World world_;
  Camera* camera_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};
HeadlessGLContext* RenderImages::context_ = nullptr;
std::string* RenderImages::skipReason_ = nullptr;

// Programs are started together and asked about once: a failure still
// names its stage and the driver's log, and leaves the others built.
TEST_F(RenderImages, ProgramsStartedTogetherReportTheirOwnFailure) {
  using render::ShaderSource;
  const ShaderSource good = render::MeshShaderSource(render::LitMaterial().fragment, false);
  struct Case {
    const char* name;
    ShaderSource source;
    const char* error;  // the start of the error, or "" for a built program
  } cases[] = {
      {"good", good, ""},
      {"broken vertex", {"#version 300 es\nvoid main() { gl_Position = nonsense; }\n", good.fragment}, "vertex shader: "},
      {"broken fragment", {good.vertex, "#version 300 es\nvoid main() { nonsense(); }\n"}, "fragment shader: "},
      {"good again", good, ""},
  };
  render::Program programs[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) programs[i].Start(cases[i].source);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string error;
    const bool built = programs[i].Finish(&error);
    EXPECT_EQ(built, std::string(cases[i].error).empty()) << error;
    EXPECT_EQ(error.rfind(cases[i].error, 0), 0u) << error;
    if (!built) {
      EXPECT_GT(error.size(), std::strlen(cases[i].error));  // the driver's log follows
    }
    EXPECT_EQ(programs[i].Finish(&error), built);  // asked again: the same answer, no new wait
  }
}

TEST_F(RenderImages, ABoxShowsItsColourWhereItStandsAndTheRowsRunTopDown) {
  AddMesh("Box", R"({"shape":"box","size":[1,1,1]})", Color(0.9f, 0.1f, 0.1f, 1.f), {0, 1, 0});
  const Picture p = Shoot();
  ASSERT_EQ(p.w, 160);
  ASSERT_EQ(p.h, 240);
  // The box sits above the centre: about a third of the way down the picture.
  EXPECT_TRUE(Reddish(p.At(80, 80))) << p.At(80, 80).r << "," << p.At(80, 80).g << "," << p.At(80, 80).b;
  // 0.2 * 255 = 51 and 0.6 * 255 = 153: the background reaches the picture without lighting or
  // tone changes.
  EXPECT_EQ(p.At(80, 180), glm::ivec3(51, 153, 51));  // the background colour, exactly
  EXPECT_EQ(p.At(2, 2), glm::ivec3(51, 153, 51));
  // Red in the upper half and none in the lower shows that row 0 is the top of the picture; a
  // flipped read-back would swap the two counts.
  EXPECT_GT(p.Count(Reddish, 0, 0, 160, 120), 300);
  EXPECT_EQ(p.Count(Reddish, 0, 130, 160, 240), 0);
}

// A kind a game adds is drawn for the materials that name it, with the
// parameters it reads from their floats; one that reads nothing to draw
// leaves the picture empty; added again by the same name it replaces the
// first; an unknown name draws as lit.
TEST_F(RenderImages, AnAddedMaterialKindDrawsByNameWithItsParameters) {
  MaterialKind flat;
  flat.name = "flat";
  flat.fragment = "  outColor = vec4(uParams.xyz, 1.0);\n";
  flat.params = [](const Material& m, const MaterialDraw&, MaterialParams& p) {
    p.params = Vec4(m.GetFloat("_red"), 0.f, 1.f - m.GetFloat("_red"), 0.f);
    return m.GetFloat("_red") > 0.f;
  };
  renderer_->AddMaterialKind(flat);
  MeshRenderer& r = AddMesh("Box", R"({"shape":"box","size":[1.5,1.5,1.5]})", Color(0.9f, 0.8f, 0.6f, 1.f));
  const Picture lit = Shoot();
  r.material.shader = "flat";
  const Picture empty = Shoot();
  EXPECT_EQ(empty.At(80, 120), glm::ivec3(51, 153, 51));
  r.material.SetFloat("_red", 1.f);
  EXPECT_EQ(Shoot().At(80, 120), glm::ivec3(255, 0, 0));
  flat.fragment = "  outColor = vec4(0.0, uParams.x, 0.0, 1.0);\n";
  renderer_->AddMaterialKind(flat);
  EXPECT_EQ(Shoot().At(80, 120), glm::ivec3(0, 255, 0));
  r.material.shader = "no such look";
  testing::internal::CaptureStderr();
  EXPECT_EQ(Shoot().rgba, lit.rgba);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown shader 'no such look'"), std::string::npos);
}

// Drawn where its presentation says and lit by its glow; the pose and what
// a ray cast would hit stay where the object is.
TEST_F(RenderImages, APresentationMovesAndLightsOnlyThePicture) {
  MeshRenderer& box = AddMesh("Box", R"({"shape":"box","size":[1,1,1]})", Color(0.9f, 0.1f, 0.1f, 1.f));
  const Picture still = Shoot();
  ASSERT_TRUE(Reddish(still.At(80, 120)));
  Presentation& p = box.object().Add<Presentation>();
  p.offset = {1.5f, 0, 0};
  const Picture moved = Shoot();
  EXPECT_EQ(moved.At(80, 120), glm::ivec3(51, 153, 51));  // the background where the box stands
  EXPECT_GT(moved.Count(Reddish, 100, 80, 160, 160), 300);  // drawn to the right
  // A tolerance of 0: the pose must be untouched, not merely close.
  ExpectNear(box.object().transform().position(), {0, 0, 0}, 0.f, "pose");

  // The offset is taken back so that the glow is the only difference from the first picture.
  p.offset = Vec3(0.f);
  p.glow = Color(1.f, 1.f, 1.f, 1.f);
  const Picture lit = Shoot();
  const glm::ivec3 a = still.At(80, 120), b = lit.At(80, 120);
  // Red is left out because the box is already strong in it; a white glow shows in green and blue.
  EXPECT_GT(b.g + b.b, a.g + a.b + 40) << "glow brightens towards white";
}

// A glow rings the silhouette of a flat object lying on a table, seen at a
// slant and off the centre: about as wide on every side (the side that
// touches the table too) and none of it over the object itself, see-through
// or not. It grows from nothing with its strength, and once put out leaves
// the kept picture (redrawn only where something changed) as it was.
TEST_F(RenderImages, AGlowRingsTheSilhouetteEvenlyAndLeavesNoTrace) {
  // Larger than the fixture's screen, so that the ring is wide enough to be measured in pixels.
  world_.screen() = Screen{540, 960};
  Object& table = world_.CreateObject("Table");
  table.transform().SetLocalPosition({0.6f, 0.4f, 0});
  table.transform().SetLocalEulerAngles({-40, 15, 0});  // the top away from the eye
  MeshRenderer& top = AddMesh("Top", R"({"shape":"box","size":[12,12,1]})", Color(0.55f, 0.55f, 0.5f, 1.f));
  top.material.shader = "unlit";
  top.object().SetParent(&table, false);
  // The slab is 1 thick, so its near face lies at 0.55 - 0.5 = 0.05, exactly where the back of the
  // 0.1 thick plate lies: the two touch.
  top.object().transform().SetLocalPosition({0, 0, 0.55f});
  // Both tests look at how far one channel stands out, which the grey table does not do for blue
  // or for red. The plate is still recognised at alpha 0.35, with the table showing through.
  auto glowing = [](glm::ivec3 c) { return c.b > c.r + 25 && c.b > c.g + 25; };
  auto onPlate = [](glm::ivec3 c) { return c.r > c.g + 30 && c.r > c.b + 30; };
  for (const float alpha : {1.f, 0.35f}) {
    SCOPED_TRACE(alpha);
    MeshRenderer& plate =
        AddMesh("Plate", R"({"shape":"box","size":[1.6,1,0.1]})", Color(0.9f, 0.1f, 0.1f, alpha));
    plate.material.shader = "unlit";
    plate.castShadows = false;  // only the glow changes the picture around it
    plate.object().SetParent(&table, false);
    const Picture plain = Shoot();
    // Without this, blue already in the scene could be taken for the glow.
    EXPECT_EQ(plain.Count(glowing), 0);
    Presentation& p = plate.object().Add<Presentation>();
    p.glow = Color(0.1f, 0.3f, 1.f, 0.85f);
    const Picture lit = Shoot();
    // The plate's box in the picture, from the plain one.
    int x0 = plain.w, x1 = -1, y0 = plain.h, y1 = -1;
    for (int y = 0; y < plain.h; ++y)
      for (int x = 0; x < plain.w; ++x)
        if (onPlate(plain.At(x, y)))
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // If no plate pixel was found, x0 is still the width and x1 is -1, so the test stops before it
    // uses a meaningless centre.
    ASSERT_LT(x0, x1);
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    EXPECT_FALSE(glowing(lit.At(cx, cy))) << "the glow covers the plate";
    // Walks from the centre to the first glowing pixel and then counts the glowing ones in a row.
    // It returns 0 when it leaves the picture without meeting any.
    auto run = [&](int x, int y, int dx, int dy) {
      int n = 0;
      while (x >= 0 && y >= 0 && x < lit.w && y < lit.h && !glowing(lit.At(x, y)))
        x += dx, y += dy;  // the edge
      while (x >= 0 && y >= 0 && x < lit.w && y < lit.h && glowing(lit.At(x, y))) x += dx, y += dy, ++n;
      return n;
    };
    // Left, right, up and down; the widths in the failure text come in the same order.
    const int sides[] = {run(cx, cy, -1, 0), run(cx, cy, 1, 0), run(cx, cy, 0, -1), run(cx, cy, 0, 1)};
    const auto [thinnest, widest] = std::minmax_element(std::begin(sides), std::end(sides));
    const std::string widths = std::to_string(sides[0]) + " " + std::to_string(sides[1]) + " " +
                               std::to_string(sides[2]) + " " + std::to_string(sides[3]);
    EXPECT_GE(*thinnest, 3) << widths;
    // The slant makes the sides differ somewhat: with a thinnest side of 3 pixels the widest may
    // have 8.
    EXPECT_LE(*widest, 2 * *thinnest + 2) << widths;

    // Weaker, it covers less; near nothing, next to nothing.
    p.glow.a = 0.3f;
    const int weak = Shoot().Count(glowing);
    p.glow.a = 0.02f;
    const int faint = Shoot().Count(glowing);
    EXPECT_LT(weak, lit.Count(glowing));
    // At a strength of 0.02 the ring must all but vanish, so a glow that jumped in at some minimum
    // width would fail here.
    EXPECT_LT(faint, weak / 4);
    // Takes the plate away before the next alpha, whose plain picture must show no glow and only
    // its own plate.
    world_.Destroy(plate.object());
  }
  // Facing the eye, the plate's picture is as tight as its box: the glow
  // reaches past it, and putting it out redraws all of it.
  world_.Destroy(table);
  MeshRenderer& facing =
      AddMesh("Facing", R"({"shape":"box","size":[1.6,1,0.1]})", Color(0.9f, 0.1f, 0.1f, 1.f));
  facing.castShadows = false;
  const Picture plain = Shoot();
  Presentation& p = facing.object().Add<Presentation>();
  p.glow = Color(0.1f, 0.3f, 1.f, 1.f);
  const Picture lit = Shoot();
  // Goes right along the middle row: edge stops at the first pixel that is not plate, and ring
  // counts the glowing pixels from there.
  int edge = plain.w / 2, ring = 0;
  while (edge < plain.w && onPlate(plain.At(edge, plain.h / 2))) ++edge;
  while (edge + ring < lit.w && glowing(lit.At(edge + ring, lit.h / 2))) ++ring;
  EXPECT_GE(ring, 5) << "the glow is cut off at the plate's own reach";
  p.glow.a = 0.f;
  const Picture out = Shoot();
  EXPECT_EQ(out.Count(glowing), 0);
  // Byte for byte the same as before the glow, so any ring pixel that was not redrawn would be
  // found.
  EXPECT_EQ(out.rgba, plain.rgba);
}

TEST_F(RenderImages, BlendShapeWeightsChangeTheShape) {
  Object& o = world_.CreateObject("Candle");
  auto& s = o.Add<SkinnedMesh>();
  s.mesh = json::parse(R"({"shape":"cylinder","radius":0.6,"height":2,"blendShapes":["shrink"]})");
  s.material.color = Color(0.9f, 0.1f, 0.1f, 1.f);
  // Pixel counts stand in for the size: the camera does not move, so a shorter cylinder covers
  // fewer pixels.
  const int whole = Shoot().Count(Reddish);
  s.SetBlendShapeWeight(0, 100);
  const int melted = Shoot().Count(Reddish);
  s.SetBlendShapeWeight(0, 0);
  // Back at weight 0 the count must match exactly, so nothing of the earlier deformation may
  // remain.
  EXPECT_EQ(Shoot().Count(Reddish), whole);
  EXPECT_GT(whole, 500);
  // Shrinking leaves 0.4 of the height; the limit of 0.6 leaves room for the parts that do not
  // shrink with it, such as the visible cap.
  EXPECT_LT(melted, whole * 6 / 10);
}

TEST_F(RenderImages, ScreenTextDrawsInsideItsRect) {
  world_.screen() = Screen{270, 480};  // reference 1080 x 1920 at a quarter
  Object& ui = world_.CreateObject("UI");
  ui.Add<Canvas>();
  // At a quarter of the reference size this label is 200 x 50 pixels and its text 30 pixels high.
  Object& label = UiElement(world_, ui, "Label", {0, 400}, {800, 200});
  auto& text = label.Add<Text>();
  text.text = "HELLO";
  text.fontSize = 120;
  text.color = Color(1.f);
  const Rect rect = label.Get<RectTransform>()->screenRect();
  const Picture p = Shoot();
  auto white = [](glm::ivec3 c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  // The screen rect is used directly as pixel bounds, so it has the same origin and downward rows
  // as the picture.
  const int inside = p.Count(white, int(rect.x), int(rect.y), int(rect.x + rect.w), int(rect.y + rect.h));
  EXPECT_GT(inside, 400);
  EXPECT_EQ(p.Count(white), inside);  // nothing outside the rect
}

// A world canvas behind a mesh is hidden by it; brought to the front it is
// drawn over it (a held prop never hides its own badge), and put back it is
// hidden again: the kept picture follows the change of place alone.
TEST_F(RenderImages, AWorldCanvasInFrontShowsOverTheMeshes) {
  AddMesh("Box", R"({"shape":"box","size":[1,1,1]})", Color(0.9f, 0.1f, 0.1f, 1.f)).castShadows = false;
  Object& badge = world_.CreateObject("Badge");
  // The camera looks along +z from -5, so at z = 1 the badge is behind the box, which ends at 0.5.
  badge.transform().SetLocalPosition({0, 0, 1});
  auto& canvas = badge.Add<Canvas>();
  canvas.worldSpace = true;
  canvas.worldUnitsPerPixel = 0.01f;
  // 300 units at 0.01 make 3 x 3 world units, larger than the box on each side, so the badge shows
  // around it and can cover it fully.
  badge.Add<RectTransform>().sizeDelta = {300, 300};
  Object& back = UiElement(world_, badge, "Back", {0, 0}, {300, 300});
  auto& rt = *back.Get<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  back.Add<Image>().color = Color(0.1f, 0.2f, 0.95f, 1.f);
  const Picture behind = Shoot();
  ASSERT_TRUE(Reddish(behind.At(80, 120)));
  ASSERT_GT(behind.Count(Bluish), 100);  // around the box, the badge shows
  Presentation& p = badge.Add<Presentation>();
  p.front = true;
  const Picture over = Shoot();
  EXPECT_TRUE(Bluish(over.At(80, 120)));
  // No red at all: the front canvas ignores the depth of the mesh instead of mixing with it.
  EXPECT_EQ(over.Count(Reddish), 0);
  p.front = false;
  EXPECT_EQ(Shoot().rgba, behind.rgba);
}

TEST_F(RenderImages, ParticlesShowAfterPlay) {
  Object& o = world_.CreateObject("Burst");
  auto& effect = o.Add<ParticleEffect>();
  effect.style =
      json::parse(R"({"kind":"burst","count":60,"speed":2,"size":0.4,"life":2,"colors":[[1,0,0,1]]})");
  // Taken before Play, to show that an effect merely present in the scene draws nothing.
  const int before = Shoot().Count(Reddish);
  effect.Play();
  // A few frames let the particles spread before they are counted.
  for (int i = 0; i < 5; ++i) world_.Frame(0.01);
  EXPECT_EQ(before, 0);
  EXPECT_GT(Shoot().Count(Reddish), 100);
}

// ---------------------------------------------------------------- PNG files

// Every write and the close are checked: a file size limit (a full disk
// alike) gives an error and no cut-off file; a good write replaces the file.
TEST(PngFiles, AFailedWriteLeavesNoFileBehind) {
  namespace fs = std::filesystem;
  const test::ScratchDir scratch("png");
  const fs::path dir = scratch.path();
  const std::string png = (dir / "shot.png").string();
  std::vector<uint8_t> noise(size_t(64) * 64 * 4);
  uint32_t x = 2463534242u;  // xorshift: noise does not compress
  for (uint8_t& b : noise) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = uint8_t(x);
  }
  std::string error;
  ASSERT_TRUE(render::WritePng(png, 64, 64, noise, &error)) << error;
  const auto goodSize = fs::file_size(png);

  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool wrote =
      render::WritePng(png, 64, 64, std::vector<uint8_t>(noise.rbegin(), noise.rend()), &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_NE(error.find("cannot write " + png + ": File too large"), std::string::npos) << error;
  EXPECT_EQ(fs::file_size(png), goodSize);  // the earlier picture stays whole
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "a temp file was left";

  EXPECT_FALSE(render::WritePng((dir / "missing" / "shot.png").string(), 64, 64, noise, &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// The rows filtered in place make the very file stb_image_write makes from
// the same picture (which filters into a copy of its own), on pictures that
// call for every kind of filter.
TEST(PngFiles, FilteredInPlaceAsTheLibraryWouldFilter) {
  namespace fs = std::filesystem;
  const int w = 61, h = 37;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  uint32_t x = 88172645u;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 4; ++i) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      // Bands of noise, flat runs, ramps across and down.
      const int band = y / 8;
      rgba[size_t(y) * w * 4 + size_t(i)] =
          uint8_t(band == 0 ? x : band == 1 ? 40 : band == 2 ? i * 3 : band == 3 ? y * 7 + (x & 3) : i + y);
    }
  const fs::path file = fs::temp_directory_path() / ("tare_png_rows_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(render::WritePng(file.string(), w, h, rgba, &error)) << error;
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> ours((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int len = 0;
  unsigned char* theirs = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &len);
  ASSERT_NE(theirs, nullptr);
  EXPECT_TRUE(ours == std::vector<unsigned char>(theirs, theirs + len));
  std::free(theirs);
  fs::remove(file);
}

// ---------------------------------------------------------------- headless screenshots

class HeadlessScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    std::filesystem::create_directories(dir_ / "content");
    std::ofstream(dir_ / "content" / "scene.json") << R"({"objects":[
      {"name":"Main Camera","position":[0,0,-5],"components":[{"type":"Camera","background":[0,0,0,1]}]},
      {"name":"Box","components":[{"type":"MeshRenderer","mesh":{"shape":"box"},"color":[1,0,0,1]}]}]})";
  }
  std::unique_ptr<App> Boot(bool noGl) {
    LaunchOptions o;
    o.headless = o.driver = true;
    o.noGl = noGl;
    o.width = 90;
    o.height = 160;
    o.contentDir = (dir_ / "content").string();
    o.dataDir = (dir_ / "data").string();
    GameHooks hooks;
    hooks.clipRecipes.clear();
    auto app = std::make_unique<App>(o, hooks);
    EXPECT_TRUE(app->Boot());
    return app;
  }
  const test::ScratchDir scratch_{"shot"};
  std::filesystem::path dir_;
};

TEST_F(HeadlessScreenshot, TheDriverWritesThePictureWhenEglWorks) {
  {
    // Tries for a context first; the temporary is destroyed again within the condition, before the
    // app makes its own.
    std::string error;
    if (!HeadlessGLContext::Create(&error)) GTEST_SKIP() << "no EGL context: " << error;
  }
  auto app = Boot(false);
  Driver driver(*app);
  const std::string png = (dir_ / "shot.png").string();
  EXPECT_EQ(json::parse(driver.Handle("screenshot " + png))["ok"], false);  // nothing drawn yet
  driver.Handle("step 2");
  const json answer = json::parse(driver.Handle("screenshot " + png));
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  const Picture shot = test::LoadPicture(png);
  // The picture has the size given in the launch options.
  ASSERT_EQ(shot.w, 90);
  ASSERT_EQ(shot.h, 160);
  // The camera looks straight at the box at the origin, so the middle pixel of the 90 x 160
  // picture belongs to it.
  EXPECT_GT(shot.At(45, 80).r, 120);
  EXPECT_LT(shot.At(45, 80).g, 60);
}

// A file name with spaces is written in quotes.
TEST_F(HeadlessScreenshot, AQuotedFileNameMayHoldSpaces) {
  {
    std::string error;
    if (!HeadlessGLContext::Create(&error)) GTEST_SKIP() << "no EGL context: " << error;
  }
  auto app = Boot(false);
  Driver driver(*app);
  driver.Handle("step 2");
  std::filesystem::create_directories(dir_ / "my shots");
  const std::string png = (dir_ / "my shots" / "a shot.png").string();
  const json answer = json::parse(driver.Handle("screenshot \"" + png + "\""));
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  // The answer gives the name without the quotes, as it was written to disk.
  EXPECT_EQ(answer["file"], png);
  EXPECT_TRUE(std::filesystem::is_regular_file(png));
}

TEST_F(HeadlessScreenshot, NoGlKeepsTheNullRendererAndAnswersAnError) {
  auto app = Boot(true);
  Driver driver(*app);
  driver.Handle("step 2");
  const json answer = json::parse(driver.Handle("screenshot " + (dir_ / "shot.png").string()));
  EXPECT_EQ(answer["ok"], false);
  EXPECT_TRUE(answer.contains("error"));
  // An error answer must not leave an empty or blank picture behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shot.png"));
}

}  // namespace
}  // namespace tare
