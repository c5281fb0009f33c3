// The modelling kit: lathes, extrusions and tubes are closed where they should
// be and face outwards, bevels cut the rims they should, normal modes and the
// baked occlusion do what the descriptions ask.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"
#include "tests/support/ScratchDir.h"

namespace tare {
namespace {

using nlohmann::json;
using render::MeshData;

MeshData Generate(const std::string& text, bool bake = true) {
  MeshData m;
  std::string error;
  EXPECT_TRUE(render::GenerateMesh(json::parse(text), &m, &error, bake)) << text << ": " << error;
  return m;
}

// Welds vertices by position and counts, for every directed edge, how often
// it is used. A closed surface with consistent winding uses each directed
// edge once and its reverse once.
struct EdgeCount {
  int boundary = 0;    // edges used by one triangle only
  int mismatched = 0;  // edges used twice in the same direction, or more than twice
};

EdgeCount CountEdges(const MeshData& m) {
  std::map<std::tuple<long, long, long>, int> ids;
  auto id = [&](uint32_t v) {
    const Vec3 p = m.vertices[v].position * 1e4f;
    return ids.emplace(std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z)), int(ids.size()))
        .first->second;
  };
  std::map<std::pair<int, int>, int> directed;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const int a = id(m.indices[t]), b = id(m.indices[t + 1]), c = id(m.indices[t + 2]);
    if (a == b || b == c || a == c) continue;
    ++directed[{a, b}], ++directed[{b, c}], ++directed[{c, a}];
  }
  EdgeCount out;
  for (const auto& [edge, n] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    const int reverse = back == directed.end() ? 0 : back->second;
    if (n > 1 || reverse > 1) ++out.mismatched;
    if (reverse == 0) ++out.boundary;
  }
  return out;
}

// Volume enclosed (positive when the triangles face outwards).
double SignedVolume(const MeshData& m) {
  double v = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::dvec3 a(m.vertices[m.indices[t]].position), b(m.vertices[m.indices[t + 1]].position),
        c(m.vertices[m.indices[t + 2]].position);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

// Every triangle's winding agrees with its vertices' normals.
int NormalsAgainstWinding(const MeshData& m) {
  int bad = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const auto& a = m.vertices[m.indices[t]];
    const auto& b = m.vertices[m.indices[t + 1]];
    const auto& c = m.vertices[m.indices[t + 2]];
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(n) < 1e-9f) continue;
    if (glm::dot(n, a.normal + b.normal + c.normal) <= 0.f) ++bad;
  }
  return bad;
}

struct ClosedCase {
  const char* name;
  const char* description;
  double volume;  // expected enclosed volume
  double tolerance;
};

const double kOctagon = 2.0 * std::sqrt(2.0) * 0.25;  // area of an 8-gon of radius 0.5
const ClosedCase kClosed[] = {
    {"lathe with caps", R"({"shape":"lathe","profile":[[0.5,-0.5],[0.5,0.5]],"segments":8})", kOctagon, 1e-4},
    {"lathe closed on the axis",
     R"({"shape":"lathe","profile":[[0,-0.5],[0.5,-0.5],[0.5,0.5],[0,0.5]],"segments":8})", kOctagon, 1e-4},
    {"vessel with a wall and a floor",
     R"({"shape":"lathe","profile":[[0,0],[0.5,0],[0.5,1],[0.4,1],[0.4,0.1],[0,0.1]],"segments":64})",
     M_PI*(0.25 * 1.0 - 0.16 * 0.9), 0.01},
    {"half a turn", R"({"shape":"lathe","profile":[[0.5,-0.5],[0.5,0.5]],"segments":32,"sweep":180})",
     0.5 * M_PI * 0.25, 0.01},
    {"ribbed and rounded", R"({"shape":"lathe","profile":[[0,0],[0.4,0.1],[0.5,0.4],[0.3,0.7],[0,0.72]],
       "round":3,"ribs":8,"ribDepth":0.15,"segments":64})",
     -1, 0},
    {"chamfered extrusion",
     R"({"shape":"extrude","outline":[[-0.5,-0.5],[0.5,-0.5],[0.5,0.5],[-0.5,0.5]],"depth":0.4,"bevel":0.1})",
     0.2 + 2 * 0.1 / 3 * (1 + 0.64 + 0.8), 1e-4},
    {"rounded bevel on a concave outline",
     R"({"shape":"extrude","outline":[[0,0],[1,0],[1,0.3],[0.3,0.3],[0.3,1],[0,1]],"depth":0.2,"bevel":0.05,
       "bevelSegments":3})",
     -1, 0},
    {"concave slab: its faces tile the outline exactly",
     R"({"shape":"extrude","outline":[[0,0],[1,0],[1,0.3],[0.3,0.3],[0.3,1],[0,1]],"depth":0.2})", 0.51 * 0.2,
     1e-5},
    {"tube with caps", R"({"shape":"tube","path":[[0,0,0],[0,1,0]],"radius":0.1,"sides":16})",
     0.5 * 16 * 0.01 * std::sin(2 * M_PI / 16), 1e-4},
    {"bent tube, tapering", R"({"shape":"tube","path":[[0,0,0],[0.3,0.5,0],[0,1,0.2]],"radii":[0.1,0.06,0.03],
       "round":4})",
     -1, 0},
    {"closed loop", R"({"shape":"tube","path":[[1,0,0],[0,0,1],[-1,0,0],[0,0,-1]],"closed":true,"round":6,
       "radius":0.05})",
     -1, 0},
};

TEST(MeshKit, SurfacesAreClosedFaceOutwardsAndHoldTheirVolume) {
  for (const ClosedCase& c : kClosed) {
    const MeshData m = Generate(c.description);
    ASSERT_FALSE(m.indices.empty()) << c.name;
    const EdgeCount edges = CountEdges(m);
    EXPECT_EQ(edges.boundary, 0) << c.name;
    EXPECT_EQ(edges.mismatched, 0) << c.name;
    EXPECT_EQ(NormalsAgainstWinding(m), 0) << c.name;
    const double volume = SignedVolume(m);
    EXPECT_GT(volume, 0.0) << c.name << ": faces point inwards";
    if (c.volume > 0) {
      EXPECT_NEAR(volume, c.volume, c.tolerance) << c.name;
    }
    for (const auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f) << c.name;
  }
}

TEST(MeshKit, LatheRingsFollowTheProfileAndItsHardEdges) {
  // A cylinder's profile with caps: an axis ring, two rings at each rim (the
  // hard edge splits the cap's normals from the wall's), an axis ring.
  const MeshData cylinder = Generate(R"({"shape":"lathe","profile":[[0.5,-0.5],[0.5,0.5]],"segments":8})");
  EXPECT_EQ(cylinder.vertices.size(), 6u * 9);
  EXPECT_EQ(cylinder.triangleCount(), 8u + 16 + 8);
  // Without caps the ends stay open: one boundary ring at each end.
  const MeshData open =
      Generate(R"({"shape":"lathe","profile":[[0.5,-0.5],[0.5,0.5]],"segments":8,"caps":false})");
  EXPECT_EQ(open.vertices.size(), 2u * 9);
  EXPECT_EQ(CountEdges(open).boundary, 16);
  // A gentle curve is one smooth surface: each point is one shared ring.
  const MeshData dome =
      Generate(R"({"shape":"lathe","profile":[[0,-0.5],[0.35,-0.35],[0.5,0],[0.35,0.35],[0,0.5]],"segments":8,
                   "crease":60})");
  EXPECT_EQ(dome.vertices.size(), 5u * 9);
  for (const auto& v : dome.vertices) {
    if (std::abs(v.position.y) > 0.499f) {
      EXPECT_NEAR(std::abs(v.normal.y), 1.f, 1e-5f) << "poles face the axis";
    }
  }
  // Ribs press the radius in between the lobes and leave the lobes alone.
  const MeshData ribbed = Generate(
      R"({"shape":"lathe","profile":[[0.5,-0.5],[0.5,0.5]],"segments":64,"ribs":4,"ribDepth":0.2,"caps":false})");
  float lo = 1, hi = 0;
  for (const auto& v : ribbed.vertices) {
    const float r = glm::length(Vec2(v.position.x, v.position.z));
    lo = std::min(lo, r), hi = std::max(hi, r);
  }
  EXPECT_NEAR(lo, 0.4f, 1e-3f);
  EXPECT_NEAR(hi, 0.5f, 1e-3f);
}

TEST(MeshKit, ExtrusionBevelCutsTheRimsAndKeepsTheOutline) {
  const MeshData m = Generate(
      R"({"shape":"extrude","outline":[[-0.5,-0.5],[0.5,-0.5],[0.5,0.5],[-0.5,0.5]],"depth":0.4,"bevel":0.1})");
  EXPECT_NEAR(m.boundsMin.x, -0.5f, 1e-5f);
  EXPECT_NEAR(m.boundsMax.y, 0.5f, 1e-5f);
  EXPECT_NEAR(m.boundsMax.z, 0.2f, 1e-5f);
  int front = 0, chamfer = 0;
  for (const auto& v : m.vertices) {
    if (v.normal.z > 0.999f) {
      ++front;  // the face is the outline inset by the bevel
      EXPECT_NEAR(v.position.z, 0.2f, 1e-5f);
      EXPECT_LE(std::abs(v.position.x), 0.4f + 1e-5f);
      EXPECT_LE(std::abs(v.position.y), 0.4f + 1e-5f);
    }
    if (std::abs(std::abs(v.normal.z) - std::sqrt(0.5f)) < 1e-4f) ++chamfer;  // a flat chamfer at 45 degrees
  }
  EXPECT_EQ(front, 4);
  EXPECT_EQ(chamfer, 2 * 4 * 4);
  // Without a bevel the same outline is a plain slab.
  const MeshData slab =
      Generate(R"({"shape":"extrude","outline":[[-0.5,-0.5],[0.5,-0.5],[0.5,0.5],[-0.5,0.5]],"depth":0.4})");
  EXPECT_NEAR(SignedVolume(slab), 0.4, 1e-5);
  // Either winding of the outline gives the same outward solid.
  const MeshData reversed =
      Generate(R"({"shape":"extrude","outline":[[-0.5,0.5],[0.5,0.5],[0.5,-0.5],[-0.5,-0.5]],"depth":0.4})");
  EXPECT_NEAR(SignedVolume(reversed), 0.4, 1e-5);
}

TEST(MeshKit, NormalModesFacetOrSmoothAPart) {
  const MeshData flat = Generate(R"({"shape":"sphere","segments":8,"rings":4,"normals":"flat"})");
  EXPECT_EQ(flat.vertices.size(), flat.indices.size());
  EXPECT_EQ(NormalsAgainstWinding(flat), 0);
  for (size_t t = 0; t < flat.indices.size(); t += 3) {
    const Vec3 n = flat.vertices[flat.indices[t]].normal;
    EXPECT_EQ(n, flat.vertices[flat.indices[t + 1]].normal);
    EXPECT_EQ(n, flat.vertices[flat.indices[t + 2]].normal);
  }
  const MeshData smooth = Generate(R"({"parts":[{"shape":"box","size":[2,2,2],"offset":[5,0,0]},
      {"shape":"box","normals":"smooth"}]})");
  for (const auto& v : smooth.vertices) {
    const bool second = v.position.x < 2.f;
    const float diagonal = std::abs(glm::dot(v.normal, glm::normalize(v.position * Vec3(1, 1, 1) - Vec3(0))));
    if (second) {
      EXPECT_NEAR(diagonal, 1.f, 1e-4f) << "corners share the average of their three faces";
    } else {
      EXPECT_NEAR(std::max({std::abs(v.normal.x), std::abs(v.normal.y), std::abs(v.normal.z)}), 1.f, 1e-5f)
          << "other parts keep their own normals";
    }
  }
}

TEST(MeshKit, OcclusionDarkensCreasesWithinRange) {
  // A post standing on a round slab: the slab darkens around the post's foot,
  // its open rim stays light, and nothing goes below 1 - strength.
  const char* scene = R"({"parts":[{"shape":"lathe","profile":[[0,-0.1],[1,-0.1],[1,0.1],[0.2,0.1],[0,0.1]]},
      {"shape":"cylinder","radius":0.15,"height":1,"offset":[0,0.6,0]}],"ao":{"strength":0.8,"radius":0.6}})";
  const MeshData m = Generate(scene);
  float foot = 1, corner = 0;
  for (const auto& v : m.vertices) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_LE(v.color[k], 1.f + 1e-6f);
      ASSERT_GE(v.color[k], 0.2f - 1e-6f);
    }
    EXPECT_EQ(v.color.a, 1.f);
    const bool top = v.normal.y > 0.99f && std::abs(v.position.y - 0.1f) < 1e-4f;
    if (top && glm::length(Vec2(v.position.x, v.position.z)) < 0.2f) foot = std::min(foot, v.color.r);
    if (top && glm::length(Vec2(v.position.x, v.position.z)) > 0.99f) corner = std::max(corner, v.color.r);
  }
  EXPECT_LT(foot, 0.8f);
  EXPECT_GT(corner, 0.95f);
  // A convex shape hides nothing from itself.
  for (const auto& v : Generate(R"({"shape":"sphere","ao":1})").vertices) EXPECT_NEAR(v.color.r, 1.f, 1e-6f);
  // Checking a description does not bake it.
  for (const auto& v : Generate(scene, false).vertices) EXPECT_EQ(v.color.r, 1.f);
}

// Occlusion baked ahead (the browser's data file) gives a mesh the colours
// casting the rays would, within half a step of their 8 bits; a description
// the bake lacks, or one baked for other vertices, casts its own; a damaged
// bake is refused whole.
TEST(MeshKit, BakedOcclusionStandsInForTheRays) {
  const json post = json::parse(R"({"parts":[{"shape":"lathe","profile":[[0,-0.1],[1,-0.1],[1,0.1],[0.2,0.1],
      [0,0.1]]},{"shape":"cylinder","radius":0.15,"height":1,"offset":[0,0.6,0]}],"ao":{"strength":0.8}})");
  const json other = json::parse(R"({"shape":"torus","radius":0.5,"tube":0.3,"ao":1})");
  const json stale = json::parse(R"({"shape":"box","ao":0.5})");
  std::vector<float> factors;
  std::string error;
  ASSERT_TRUE(render::MeshOcclusionFactors(post, &factors, &error)) << error;
  const test::ScratchDir scratch("occlusion");
  const std::string file = (scratch / "occlusion.bin").string();
  ASSERT_TRUE(render::BakedOcclusion::Write(
      file, {{render::BakedOcclusion::Key(post), factors}, {render::BakedOcclusion::Key(stale), {0.5f, 0.5f}}},
      &error))
      << error;
  render::BakedOcclusion baked;
  ASSERT_TRUE(baked.Load(file, &error)) << error;
  const auto generate = [&](const json& d, const render::BakedOcclusion* b) {
    MeshData m;
    std::string e;
    EXPECT_TRUE(b ? render::GenerateMesh(d, &m, &e, *b) : render::GenerateMesh(d, &m, &e)) << e;
    return m;
  };
  const MeshData cast = generate(post, nullptr), fromBake = generate(post, &baked);
  ASSERT_EQ(cast.vertices.size(), fromBake.vertices.size());
  float darkest = 1.f;
  for (size_t i = 0; i < cast.vertices.size(); ++i) {
    EXPECT_NEAR(fromBake.vertices[i].color.r, cast.vertices[i].color.r, 0.5f / 255.f + 1e-6f) << i;
    darkest = std::min(darkest, fromBake.vertices[i].color.r);
  }
  EXPECT_LT(darkest, 0.8f) << "the bake darkens the post's foot";
  for (const json& d : {other, stale}) {
    const MeshData own = generate(d, nullptr), withBake = generate(d, &baked);
    ASSERT_EQ(own.vertices.size(), withBake.vertices.size());
    for (size_t i = 0; i < own.vertices.size(); ++i) EXPECT_EQ(withBake.vertices[i].color, own.vertices[i].color);
  }
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3);
  EXPECT_FALSE(baked.Load(file, &error));
  EXPECT_NE(error.find("not a whole occlusion bake"), std::string::npos) << error;
  EXPECT_TRUE(baked.empty());
  std::filesystem::remove(file);
}

TEST(MeshKit, ProfileColoursAndPartColoursMultiply) {
  const MeshData m =
      Generate(R"({"shape":"lathe","profile":[[0.5,0],[0.5,1]],"colors":[[1,0,0],[0,0,1]],"color":[0.5,1,1],
                   "caps":false,"segments":4})");
  for (const auto& v : m.vertices) {
    const float t = v.position.y;
    EXPECT_NEAR(v.color.r, 0.5f * (1 - t), 1e-5f);
    EXPECT_NEAR(v.color.b, t, 1e-5f);
  }
}

TEST(MeshKit, NetColoursAndRaisesTheWallsBetweenCells) {
  // A finely divided sphere netted in red under a parent that halves green,
  // beside a plain box: the net's lines sit between cells (part of the
  // surface, never all of it), rise along the normal by up to the relief,
  // and leave other parts alone.
  const char* text = R"({"parts":[{"shape":"sphere","radius":0.5,"segments":96,"rings":48,"color":[0,0,1],
      "net":{"cell":0.2,"line":0.2,"color":[1,0,0],"relief":0.01,"seed":3}},
      {"shape":"box","size":[0.1,0.1,0.1],"offset":[2,0,0]}],"color":[1,0.5,1]})";
  const MeshData m = Generate(text, false);
  int line = 0, body = 0, sphere = 0;
  for (const auto& v : m.vertices) {
    if (v.position.x > 1.5f) {
      EXPECT_EQ(v.color, Color(1, 0.5f, 1, 1)) << "the box is not netted";
      continue;
    }
    ++sphere;
    const float r = glm::length(v.position);
    ASSERT_GE(r, 0.5f - 1e-4f);
    ASSERT_LE(r, 0.51f + 1e-4f);
    ASSERT_NEAR(v.color.g, 0.f, 1e-6f) << "the line colour multiplies the parents' colours";
    // The rise follows the colour's weight.
    EXPECT_NEAR(r - 0.5f, 0.01f * v.color.r, 2e-4f);
    if (v.color.r > 0.999f) ++line;
    if (v.color.b > 0.999f) ++body;
  }
  EXPECT_GT(line, sphere / 20) << "lines between the cells";
  EXPECT_GT(body, sphere / 3) << "the cells keep the surface's own colour";
  // The same description always nets the same way; another seed elsewhere.
  const MeshData again = Generate(text, false);
  ASSERT_EQ(again.vertices.size(), m.vertices.size());
  int moved = 0;
  for (size_t i = 0; i < m.vertices.size(); ++i) EXPECT_EQ(again.vertices[i].color, m.vertices[i].color);
  std::string other = text;
  other.replace(other.find("\"seed\":3"), 8, "\"seed\":4");
  const MeshData reseeded = Generate(other, false);
  for (size_t i = 0; i < m.vertices.size(); ++i) moved += reseeded.vertices[i].color != m.vertices[i].color;
  EXPECT_GT(moved, sphere / 10);
}

TEST(MeshKit, RepeatCopiesANodeOnAGridInItsParentsSpace) {
  // A wall of 3 x 2 bricks in a running bond, in a part moved up by 1: each
  // copy is the brick moved by its step (odd rows by the stagger too) after
  // the brick's own offset, shaded by up to `vary`, the same every time.
  const char* text = R"({"parts":[{"shape":"box","size":[0.8,0.2,0.1],"offset":[0.5,0,0],"color":[0.8,0.4,0.2],
      "repeat":{"count":[3,2,1],"step":[1,0.3,0],"stagger":0.5,"vary":0.2,"seed":7}}],"offset":[0,1,0]})";
  const MeshData one = Generate(R"({"shape":"box","size":[0.8,0.2,0.1]})", false);
  const MeshData m = Generate(text, false);
  ASSERT_EQ(m.vertices.size(), 6 * one.vertices.size());
  ASSERT_EQ(m.indices.size(), 6 * one.indices.size());
  std::set<float> tones;
  for (size_t c = 0; c < 6; ++c) {
    const int i = int(c % 3), row = int(c / 3);
    const Vec3 at(0.5f + float(i) + (row ? 0.5f : 0.f), 1.f + 0.3f * float(row), 0.f);
    const render::MeshVertex& first = m.vertices[c * one.vertices.size()];
    EXPECT_NEAR(glm::length(first.position - (one.vertices[0].position + at)), 0.f, 1e-5f) << "copy " << c;
    const float tone = first.color.r / 0.8f;
    EXPECT_GE(tone, 0.8f - 1e-5f);
    EXPECT_LE(tone, 1.f + 1e-5f);
    EXPECT_NEAR(first.color.g, 0.4f * tone, 1e-5f) << "a copy is darkened, not recoloured";
    tones.insert(tone);
  }
  EXPECT_GT(tones.size(), 3u) << "copies differ in tone";
  const MeshData again = Generate(text, false);
  for (size_t v = 0; v < m.vertices.size(); ++v) EXPECT_EQ(again.vertices[v].color, m.vertices[v].color);
}

TEST(MeshKit, BadKitDescriptionsSayWhereAndWhat) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"shape":"lathe"})", "/profile"},
      {R"({"shape":"lathe","profile":[[0.5,0],[-0.1,1]]})", "/profile"},
      {R"({"shape":"lathe","profile":[[0.5,0],[0.5]]})", "/profile/1"},
      {R"({"shape":"lathe","profile":[[0.5,0],[0.5,1]],"colors":[[1,0,0]]})", "/colors"},
      {R"({"shape":"lathe","profile":[[0.5,0],[0.5,1]],"sweep":400})", "/sweep"},
      {R"({"shape":"extrude","outline":[[0,0],[1,0]]})", "/outline"},
      {R"({"shape":"tube","path":[[0,0,0],[0,1,0]],"radii":[0.1]})", "/radii"},
      {R"({"parts":[{"shape":"tube","path":[[0,0,0],[0,1,0]],"closed":"yes"}]})", "/parts/0/closed"},
      {R"({"shape":"box","normals":"wavy"})", "/normals"},
      {R"({"shape":"box","ao":"strong"})", "/ao"},
      {R"({"shape":"box","ao":{"strength":2}})", "/ao/strength"},
      {R"({"parts":[{"shape":"sphere","net":[0.1]}]})", "/parts/0/net"},
      {R"({"shape":"sphere","net":{"cell":0}})", "/net/cell"},
      {R"({"shape":"sphere","net":{"color":"red"}})", "/net/color"},
      {R"({"parts":[{"shape":"box","repeat":{"count":[2,0,1]}}]})", "/parts/0/repeat/count"},
      {R"({"shape":"box","repeat":{"count":[100,100,1]}})", "/repeat/count"},
      {R"({"shape":"box","repeat":{"count":[2,1,1],"vary":3}})", "/repeat/vary"},
      {R"({"shape":"box","repeat":4})", "/repeat"},
  };
  for (const auto& [text, where] : cases) {
    std::string error;
    EXPECT_FALSE(ValidateMeshDescription(json::parse(text), &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << text << " -> " << error;
  }
}

}  // namespace
}  // namespace tare
