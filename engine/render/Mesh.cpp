// Procedural meshes from JSON descriptions, and the generated blend shapes.
// The description format is documented in docs/architecture.md ("Mesh
// descriptions"); every shape is centred on its bounding box.

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"

namespace tare::render {

using nlohmann::json;

namespace {

// BuildNode tests this after each finished copy, so the mesh can pass the limit by what one copy
// adds before the build stops.
constexpr size_t kMaxVertices = 400000;  // a description that asks for more is an error
// Points enforces this on the lists that give a shape its points. Colours and Numbers need no
// limit of their own, since they must match the count of points already read.
constexpr size_t kMaxPoints = 4096;      // points of one profile, outline or path
constexpr float kPi = glm::pi<float>();

// Reads one description object, recording the first problem with its path.
class Desc {
 public:
  // Keeps a reference to `j`, so the JSON value has to outlive the Desc. `error` must not be null,
  // because Fail reads the string through it; GenerateWith passes a local string for that reason.
  Desc(const json& j, std::string path, std::string* error) : j_(j), path_(std::move(path)), error_(error) {}

  // A missing key yields the fallback silently; a wrong type or range records an error and still
  // yields the fallback, so callers can carry on without testing each read. The fallback itself is
  // not range-checked. Writing the test as !(x >= lo && x <= hi) turns away NaN as well, which x <
  // lo || x > hi would let through.
  float Num(const char* key, float fallback, float lo = -1e6f, float hi = 1e6f) const {
    const json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_number()) return Fail(key, "a number"), fallback;
    const float x = v->get<float>();
    if (!(x >= lo && x <= hi)) return Fail(key, RangeText(lo, hi)), fallback;
    return x;
  }
  // Takes JSON integers alone: 24 passes, 24.0 does not. The value is compared as a long long
  // before it is narrowed, so a number too big for int is reported instead of wrapping into the
  // range.
  int Int(const char* key, int fallback, int lo, int hi) const {
    const json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) return Fail(key, "a whole number"), fallback;
    const long long x = v->get<long long>();
    if (x < lo || x > hi) return Fail(key, RangeText(float(lo), float(hi))), fallback;
    return int(x);
  }
  // [x, y, z]; `uniformOk` also takes one number for all three.
  Vec3 Vector(const char* key, Vec3 fallback, bool uniformOk = false) const {
    const json* v = Find(key);
    if (!v) return fallback;
    // With `uniformOk`, 2 reads as (2, 2, 2); without it a bare number falls through to the array
    // test and fails.
    if (uniformOk && v->is_number()) return Vec3(v->get<float>());
    if (!IsNumbers(*v, 3, 3)) return Fail(key, uniformOk ? "[x, y, z] or a number" : "[x, y, z]"), fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
  }
  Vec2 Vector2(const char* key, Vec2 fallback) const {
    const json* v = Find(key);
    if (!v) return fallback;
    if (!IsNumbers(*v, 2, 2)) return Fail(key, "[x, z]"), fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
  }
  Color Colour(const char* key, Color fallback) const {
    const json* v = Find(key);
    if (!v) return fallback;
    if (!IsNumbers(*v, 3, 4)) return Fail(key, "[r, g, b] or [r, g, b, a] in 0..1"), fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
            v->size() > 3 ? (*v)[3].get<float>() : 1.f};
  }
  bool Bool(const char* key, bool fallback) const {
    const json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) return Fail(key, "true or false"), fallback;
    return v->get<bool>();
  }
  // A list of points of `dims` numbers each (2 or 3), at least `least` of them.
  std::vector<Vec3> Points(const char* key, int dims, size_t least) const {
    std::vector<Vec3> out;
    const json* v = Find(key);
    const std::string what =
        "an array of at least " + std::to_string(least) + (dims == 2 ? " [x, y]" : " [x, y, z]") + " points";
    // Unlike the other readers, this one treats an absent key as an error: a shape made from
    // points has no sensible default. On failure the result is empty and the caller goes on with
    // it.
    if (!v) return Fail(key, what), out;
    if (!v->is_array() || v->size() < least || v->size() > kMaxPoints) return Fail(key, what), out;
    for (size_t i = 0; i < v->size(); ++i) {
      const json& p = (*v)[i];
      if (!IsNumbers(p, size_t(dims), size_t(dims))) {
        // The index becomes part of the path, so a bad fourth profile point of a top-level node is
        // reported at /profile/3.
        Fail(std::string(key) + "/" + std::to_string(i), dims == 2 ? "[x, y]" : "[x, y, z]");
        return {};
      }
      // Two-number points get z = 0, so outlines and paths share one return type; Flat drops the z
      // again.
      out.push_back({p[0].get<float>(), p[1].get<float>(), dims == 3 ? p[2].get<float>() : 0.f});
    }
    return out;
  }
  // Optional per-point values: absent (empty), or exactly `count` of them.
  std::vector<Color> Colours(const char* key, size_t count) const {
    std::vector<Color> out;
    const json* v = Find(key);
    if (!v) return out;
    if (!v->is_array() || v->size() != count)
      return Fail(key, "an array of " + std::to_string(count) + " colours, one per point"), out;
    for (const json& c : *v) {
      if (!IsNumbers(c, 3, 4)) return Fail(key, "colours [r, g, b] or [r, g, b, a]"), std::vector<Color>{};
      out.push_back(
          {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() > 3 ? c[3].get<float>() : 1.f});
    }
    return out;
  }
  std::vector<float> Numbers(const char* key, size_t count) const {
    std::vector<float> out;
    // An absent key gives an empty list without an error. Tube relies on this to fall back to its
    // single "radius".
    const json* v = Find(key);
    if (!v) return out;
    if (!v->is_array() || v->size() != count || !IsNumbers(*v, count, count))
      return Fail(key, "an array of " + std::to_string(count) + " numbers, one per point"), out;
    for (const json& x : *v) out.push_back(x.get<float>());
    return out;
  }
  std::string Str(const char* key, const std::string& fallback) const {
    const json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_string()) return Fail(key, "a string"), fallback;
    return v->get<std::string>();
  }
  const json* Find(const char* key) const {
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  // The first problem wins: once the string is non-empty, later ones are dropped. All the Descs of
  // one build share the string, and empty means no problem so far. A radius of -1 in the second
  // part gives "/parts/1/radius: expected a number from 0 to 1e+06".
  void Fail(const std::string& key, const std::string& expected) const {
    if (error_->empty()) *error_ = path_ + "/" + key + ": expected " + expected;
  }
  const std::string& path() const { return path_; }
  std::string* error() const { return error_; }

 private:
  // The size is tested before the elements, so once this returns true callers can index up to `lo`
  // elements without a further check.
  static bool IsNumbers(const json& v, size_t lo, size_t hi) {
    if (!v.is_array() || v.size() < lo || v.size() > hi) return false;
    return std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); });
  }
  static std::string RangeText(float lo, float hi) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "a number from %g to %g", double(lo), double(hi));
    return buf;
  }
  const json& j_;
  std::string path_;
  std::string* error_;
};

// Appends transformed vertices and triangles to a mesh.
class Sink {
 public:
  // Normals go through the inverse transpose so that they stay perpendicular to the surface under
  // uneven scale. With scale (2, 1, 1) a normal (1, 1, 0) becomes (0.5, 1, 0) before normalising,
  // where the plain matrix would tilt it the wrong way. A negative determinant means the matrix
  // mirrors, which Triangle has to make up for.
  Sink(MeshData& mesh, const Mat4& m, Color color) : mesh_(mesh), m_(m), color_(color) {
    normalMatrix_ = glm::transpose(glm::inverse(glm::mat3(m)));
    mirrored_ = glm::determinant(glm::mat3(m)) < 0.f;
  }
  // Returns the vertex's index in the whole mesh, not in the current shape, since earlier parts
  // share the same arrays. A normal too short to normalise becomes straight up.
  uint32_t Vertex(Vec3 p, Vec3 n) {
    MeshVertex v;
    v.position = Vec3(m_ * Vec4(p, 1.f));
    const Vec3 wn = normalMatrix_ * n;
    const float len = glm::length(wn);
    v.normal = len > 1e-12f ? wn / len : Vec3(0, 1, 0);
    v.color = color_;
    mesh_.vertices.push_back(v);
    return uint32_t(mesh_.vertices.size() - 1);
  }
  // Expects cross(b - a, c - a) to point outward in the shape's own space, before the matrix is
  // applied. Shapes therefore wind their triangles the same way whether or not they are mirrored.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    if (mirrored_) std::swap(b, c);  // a mirroring scale turns the winding over
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  // Corners in order around the quad such that cross(b - a, c - a) is outward.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  uint32_t next() const { return uint32_t(mesh_.vertices.size()); }
  // Places a surface built in its own space, its colours times the part's.
  void Append(const MeshData& local) {
    // Taken before the loop adds vertices: the local indices count from 0 and must be shifted by
    // what the mesh already held. With 100 vertices present, local triangle 0, 1, 2 becomes 100,
    // 101, 102.
    const uint32_t base = next();
    for (const MeshVertex& v : local.vertices) {
      const uint32_t i = Vertex(v.position, v.normal);
      // Vertex has just stored the part's colour alone; this replaces it with the product with the
      // surface's own colour.
      mesh_.vertices[i].color = color_ * v.color;
    }
    for (size_t t = 0; t + 2 < local.indices.size(); t += 3)
      Triangle(base + local.indices[t], base + local.indices[t + 1], base + local.indices[t + 2]);
  }

 private:
  MeshData& mesh_;
  Mat4 m_;
  glm::mat3 normalMatrix_;
  Color color_;
  bool mirrored_ = false;
};

// A face of a box-like shape: a grid spanned by u and v (cross(u, v) = n) at
// the given coordinates, each grid point mapped to a position and normal.
template <class Warp>
void FaceGrid(Sink& s, Vec3 n, Vec3 u, Vec3 v, float depth, const std::vector<float>& cu,
              const std::vector<float>& cv, Warp warp) {
  // Vertices are laid out in rows with u running fastest, so a neighbour along u is 1 away and one
  // along v is `row` away. For a 2 by 2 grid the single quad is 0, 1, 3, 2, which faces along n
  // because cross(u, v) = n. Each call adds its own vertices, so faces that meet at an edge share
  // none and keep separate normals.
  const uint32_t base = s.next();
  for (float b : cv)
    for (float a : cu) {
      Vec3 p = n * depth + u * a + v * b, normal = n;
      warp(p, normal);
      s.Vertex(p, normal);
    }
  const uint32_t row = uint32_t(cu.size());
  for (uint32_t j = 0; j + 1 < cv.size(); ++j)
    for (uint32_t i = 0; i + 1 < row; ++i) {
      const uint32_t q = base + j * row + i;
      s.Quad(q, q + 1, q + row + 1, q + row);
    }
}

// The axis numbers say which component of the half size belongs to n, u and v, and must agree with
// the vectors in the same row of kFaces. A mismatch would go unnoticed on a cube and distort other
// boxes.
struct Face {
  Vec3 n, u, v;
  int axisN, axisU, axisV;
};
// cross(u, v) = n for each.
const Face kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 1, 2}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 2, 1},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1, 2, 0}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 1, 0, 2},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2, 0, 1}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 2, 1, 0}};

void Box(Sink& s, Vec3 size) {
  const Vec3 h = size * 0.5f;
  for (const Face& f : kFaces)
    FaceGrid(s, f.n, f.u, f.v, h[f.axisN], {-h[f.axisU], h[f.axisU]}, {-h[f.axisV], h[f.axisV]},
             [](Vec3&, Vec3&) {});
}

// Grid coordinates along one axis of a rounded box: the flat middle, then the
// rounded band sampled by equal angles (the band's point at angle t sits at
// inner + r * tan t, which the warp pushes onto the rounding).
std::vector<float> RoundedCoords(float half, float r, int segments) {
  // The last angle is 45 degrees, where tan is 1, so the outermost coordinate is inner + r = half,
  // exactly the face's edge. With half 0.5, r 0.1 and 2 segments the result is -0.5, -0.441, -0.4,
  // 0.4, 0.441, 0.5. Neighbouring faces each cover half of the 90 degree rounding and meet there.
  const float inner = half - r;
  std::vector<float> out;
  for (int k = segments; k >= 1; --k) out.push_back(-(inner + r * std::tan(k * 0.25f * kPi / segments)));
  out.push_back(-inner);
  // When the radius takes up the whole half size, inner is 0 and both ends of the flat middle
  // coincide; leaving one out avoids a strip of zero width.
  if (inner > 1e-6f) out.push_back(inner);
  for (int k = 1; k <= segments; ++k) out.push_back(inner + r * std::tan(k * 0.25f * kPi / segments));
  return out;
}

void RoundedBox(Sink& s, Vec3 size, float radius, int segments) {
  const Vec3 h = size * 0.5f;
  // A radius larger than the smallest half size would turn the inner box inside out, so it is cut
  // down to that. A cube with the radius at its limit comes out as a sphere.
  const float r = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
  if (r <= 1e-6f) return Box(s, size);
  const Vec3 inner = h - Vec3(r);
  auto warp = [&](Vec3& p, Vec3& n) {
    // The nearest point of the inner box is the centre of the rounding at p, so the direction from
    // it to p is the normal, and the surface lies r along it. For size 1 and radius 0.1, p = (0.5,
    // 0.441, 0) has core (0.4, 0.4, 0) and offset (0.1, 0.041, 0), which is 22.5 degrees. On the
    // flat middle of a face the offset is r along n, so the point stays where it was.
    const Vec3 core = glm::clamp(p, -inner, inner);
    const Vec3 off = p - core;
    const float len = glm::length(off);
    if (len < 1e-9f) return;
    n = off / len;
    p = core + n * r;
  };
  for (const Face& f : kFaces)
    FaceGrid(s, f.n, f.u, f.v, h[f.axisN], RoundedCoords(h[f.axisU], r, segments),
             RoundedCoords(h[f.axisV], r, segments), warp);
}

// A solid of revolution about y: profile points (radius, y) from bottom to top
// with their profile normals (radial, y). Two consecutive equal points make a
// hard edge: no band is drawn between them.
struct ProfilePoint {
  float radius, y, nr, ny;
};

void Lathe(Sink& s, const std::vector<ProfilePoint>& profile, int segments) {
  const uint32_t base = s.next();
  for (const ProfilePoint& p : profile)
    for (int i = 0; i <= segments; ++i) {
      // i runs up to and including `segments`, so each ring ends with a second vertex at its
      // starting position. Quads then never wrap round: 24 segments make rings of 25 vertices, and
      // `row` below must match that.
      const float a = 2.f * kPi * float(i) / float(segments);
      const float c = std::cos(a), sn = std::sin(a);
      s.Vertex({p.radius * c, p.y, p.radius * sn}, {p.nr * c, p.ny, p.nr * sn});
    }
  const uint32_t row = uint32_t(segments + 1);
  for (uint32_t j = 0; j + 1 < profile.size(); ++j) {
    const ProfilePoint &lo = profile[j], &hi = profile[j + 1];
    if (lo.radius == hi.radius && lo.y == hi.y) continue;  // hard edge
    for (uint32_t i = 0; i < uint32_t(segments); ++i) {
      const uint32_t q = base + j * row + i;
      // A ring of radius 0 (a pole or a tip) needs one triangle per segment.
      if (hi.radius > 0.f) s.Triangle(q, q + row, q + row + 1);
      if (lo.radius > 0.f) s.Triangle(q, q + row + 1, q + 1);
    }
  }
}

// The cap has its own ring instead of sharing the wall's, so its flat normals leave a hard rim.
// Its vertices need no seam, so the ring closes with a modulo, and `up` chooses both the normal
// and the winding.
void Cap(Sink& s, float radius, float y, bool up, int segments) {
  const uint32_t centre = s.Vertex({0, y, 0}, {0, up ? 1.f : -1.f, 0});
  const uint32_t ring = s.next();
  for (int i = 0; i < segments; ++i) {
    const float a = 2.f * kPi * float(i) / float(segments);
    s.Vertex({radius * std::cos(a), y, radius * std::sin(a)}, {0, up ? 1.f : -1.f, 0});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = ring + uint32_t(i), b = ring + uint32_t((i + 1) % segments);
    if (up)
      s.Triangle(centre, b, a);
    else
      s.Triangle(centre, a, b);
  }
}

void Cylinder(Sink& s, float rBottom, float rTop, float height, int segments, bool capTop, bool capBottom) {
  const float h = height * 0.5f;
  // Side normal of a (possibly tapered) wall: perpendicular to the slant.
  const Vec2 slant(height, rBottom - rTop);
  // A cone with bottom radius 0.5, top radius 0 and height 1 has slant (1, 0.5), giving the normal
  // (0.894, 0.447): outward and tilted up. With zero height and equal radii there is no slant to
  // normalise, so the normal is purely radial.
  const Vec2 n = glm::length(slant) > 1e-9f ? glm::normalize(slant) : Vec2(1.f, 0.f);
  Lathe(s, {{rBottom, -h, n.x, n.y}, {rTop, h, n.x, n.y}}, segments);
  if (capTop && rTop > 0.f) Cap(s, rTop, h, true, segments);
  if (capBottom && rBottom > 0.f) Cap(s, rBottom, -h, false, segments);
}

// Rings of a sphere (or capsule halves, moved apart by `stretch`) from the
// south pole to the north pole.
void Sphere(Sink& s, float radius, float stretch, int segments, int rings) {
  // The profile runs south to north, as Lathe expects. A capsule gets two half circles, each with
  // its own equator ring; the band Lathe draws between those equators is the straight wall. With
  // 10 rings, each half has 6 profile points, 12 in all.
  std::vector<ProfilePoint> profile;
  const int half = std::max(1, rings / 2);
  auto add = [&](float lat, float dy) {
    // In floating point cos(pi / 2) is not exactly 0. Lathe tests the radius against 0 to leave
    // out the empty triangles at a tip, so the poles are set to exact values here.
    const bool pole = std::abs(std::abs(lat) - 0.5f * kPi) < 1e-6f;  // exactly on the axis
    const float c = pole ? 0.f : std::cos(lat), sn = pole ? (lat > 0.f ? 1.f : -1.f) : std::sin(lat);
    profile.push_back({radius * c, radius * sn + dy, c, sn});
  };
  if (stretch <= 0.f) {
    for (int j = 0; j <= rings; ++j) add(-0.5f * kPi + kPi * float(j) / float(rings), 0.f);
  } else {
    for (int j = 0; j <= half; ++j) add(-0.5f * kPi + 0.5f * kPi * float(j) / float(half), -stretch * 0.5f);
    for (int j = 0; j <= half; ++j) add(0.5f * kPi * float(j) / float(half), stretch * 0.5f);
  }
  Lathe(s, profile, segments);
}

void Torus(Sink& s, float radius, float tube, int segments, int sides) {
  // Both directions repeat their first vertex at the end, so there are (segments + 1) * (sides +
  // 1) vertices and no index wraps. The quads step round the tube first and along the ring second;
  // swapping the two would turn the surface inside out.
  const uint32_t base = s.next();
  for (int i = 0; i <= segments; ++i) {
    const float u = 2.f * kPi * float(i) / float(segments);
    for (int j = 0; j <= sides; ++j) {
      const float v = 2.f * kPi * float(j) / float(sides);
      const Vec3 n{std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
      const Vec3 centre{radius * std::cos(u), 0.f, radius * std::sin(u)};
      s.Vertex(centre + n * tube, n);
    }
  }
  const uint32_t row = uint32_t(sides + 1);
  for (uint32_t i = 0; i < uint32_t(segments); ++i)
    for (uint32_t j = 0; j < uint32_t(sides); ++j) {
      const uint32_t q = base + i * row + j;
      s.Quad(q, q + 1, q + row + 1, q + row);
    }
}

void Plane(Sink& s, Vec2 size) {
  // `size` is [x, z], but u runs along z and v along x so that their cross product points up. That
  // is why h.y comes before h.x in the call.
  const Vec2 h = size * 0.5f;
  FaceGrid(s, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.f, {-h.y, h.y}, {-h.x, h.x}, [](Vec3&, Vec3&) {});
}

std::vector<Vec2> Flat(const std::vector<Vec3>& pts) {
  std::vector<Vec2> out;
  for (const Vec3& p : pts) out.push_back({p.x, p.y});
  return out;
}

void Lathe(const Desc& d, Sink& s) {
  // A failed read does not stop this function, apart from the radius test: BuildLathe is still
  // called, possibly with an empty profile. The error left in the Desc is what makes the build
  // fail in the end, and the same holds for Extrude and Tube.
  LatheSpec spec;
  spec.profile = Flat(d.Points("profile", 2, 2));
  for (const Vec2& p : spec.profile)
    if (p.x < 0.f) return d.Fail("profile", "radii of 0 or more (the first number of each point)");
  spec.colors = d.Colours("colors", spec.profile.size());
  spec.segments = d.Int("segments", 24, 3, 256);
  spec.sweep = d.Num("sweep", 360.f, 1.f, 360.f);
  spec.caps = d.Bool("caps", true);
  spec.crease = d.Num("crease", 45.f, 0.f, 180.f);
  spec.ribs = d.Int("ribs", 0, 0, 64);
  spec.ribDepth = d.Num("ribDepth", 0.1f, 0.f, 0.9f);
  spec.round = d.Int("round", 0, 0, 16);
  MeshData local;
  BuildLathe(spec, &local);
  s.Append(local);
}

void Extrude(const Desc& d, Sink& s) {
  ExtrudeSpec spec;
  spec.outline = Flat(d.Points("outline", 2, 3));
  spec.depth = d.Num("depth", 0.1f, 0.f);
  spec.bevel = d.Num("bevel", 0.f, 0.f);
  spec.bevelSegments = d.Int("bevelSegments", 1, 1, 16);
  spec.crease = d.Num("crease", 40.f, 0.f, 180.f);
  spec.round = d.Int("round", 0, 0, 16);
  MeshData local;
  BuildExtrusion(spec, &local);
  s.Append(local);
}

void Tube(const Desc& d, Sink& s) {
  TubeSpec spec;
  spec.path = d.Points("path", 3, 2);
  spec.radii = d.Numbers("radii", spec.path.size());
  // Either one radius per path point or a list holding a single radius for the whole path.
  // "radius" is not read, and so not checked, when "radii" gives values.
  if (spec.radii.empty()) spec.radii = {d.Num("radius", 0.05f, 0.f)};
  spec.sides = d.Int("sides", 12, 3, 128);
  spec.closed = d.Bool("closed", false);
  spec.caps = d.Bool("caps", true);
  spec.round = d.Int("round", 0, 0, 16);
  MeshData local;
  BuildTube(spec, &local);
  s.Append(local);
}

// "net": {"cell", "line", "color", "relief", "seed"} over the part just built;
// its colour multiplies the parents' colours as a part's colour does.
void Net(const Desc& parent, Color parentColor, MeshData* out, size_t firstVertex) {
  const json* j = parent.Find("net");
  if (!j) return;
  std::string* error = parent.error();
  if (!j->is_object()) return parent.Fail("net", "{\"cell\", \"line\", \"color\", \"relief\", \"seed\"}");
  const Desc d(*j, parent.path() + "/net", error);
  NetSpec spec;
  spec.cell = d.Num("cell", 0.1f, 0.001f, 100.f);
  spec.line = d.Num("line", 0.15f, 0.f, 1.f);
  // Starts from the parents' colour, not the node's: a red node with a white net keeps white lines
  // instead of red ones.
  spec.color = parentColor * d.Colour("color", Color(1.f));
  spec.relief = d.Num("relief", 0.f, -1.f, 1.f);
  spec.seed = uint32_t(d.Int("seed", 1, 0, 1 << 30));
  // The error string is shared by the whole build, so a problem found in an earlier part also
  // skips the net. The net covers the vertices from `firstVertex` on, which are those of the shape
  // just built.
  if (error->empty()) ApplyNet(spec, out, firstVertex);
}

// False is returned for an unknown shape name alone; bad values are reported through the Desc's
// error, and the shape is still built with fallbacks. Where several keys are read as arguments of
// one call, C++ leaves their order open, so which of two errors is reported can differ between
// compilers.
bool BuildShape(const Desc& d, const std::string& shape, Sink& s) {
  // Round shapes take 3..128 segments; a rounded box reads its own (1..16).
  auto seg = [&] { return d.Int("segments", 24, 3, 128); };
  if (shape == "box") {
    Box(s, d.Vector("size", Vec3(1.f)));
  } else if (shape == "rounded_box") {
    RoundedBox(s, d.Vector("size", Vec3(1.f)), d.Num("radius", 0.1f, 0.f), d.Int("segments", 2, 1, 16));
  } else if (shape == "cylinder") {
    const float r = d.Num("radius", 0.5f, 0.f);
    // "radius" serves as the default for both ends. "open": true removes the top cap and keeps the
    // bottom one, as in a cup; a missing or non-boolean "open" leaves the top closed.
    Cylinder(s, d.Num("radiusBottom", r, 0.f), d.Num("radiusTop", r, 0.f), d.Num("height", 1.f, 0.f), seg(),
             !d.Find("open") || !d.Find("open")->is_boolean() || !d.Find("open")->get<bool>(), true);
  } else if (shape == "cone") {
    Cylinder(s, d.Num("radius", 0.5f, 0.f), d.Num("radiusTop", 0.f, 0.f), d.Num("height", 1.f, 0.f), seg(),
             true, true);
  } else if (shape == "sphere") {
    Sphere(s, d.Num("radius", 0.5f, 0.f), 0.f, seg(), d.Int("rings", 12, 2, 128));
  } else if (shape == "capsule") {
    const float r = d.Num("radius", 0.25f, 0.f);
    // "height" is the full length including both round ends, and is raised to 2r if smaller. With
    // radius 0.25 and height 1 the halves move 0.5 apart; at height 0.5 or less the stretch is 0
    // and Sphere makes a plain sphere.
    const float height = std::max(d.Num("height", 1.f, 0.f), 2.f * r);
    Sphere(s, r, height - 2.f * r, seg(), d.Int("rings", 10, 2, 128));
  } else if (shape == "torus") {
    Torus(s, d.Num("radius", 0.5f, 0.f), d.Num("tube", 0.15f, 0.f), seg(), d.Int("sides", 12, 3, 128));
  } else if (shape == "plane") {
    Plane(s, d.Vector2("size", Vec2(1.f)));
  } else if (shape == "disc") {
    Cap(s, d.Num("radius", 0.5f, 0.f), 0.f, true, seg());
  } else if (shape == "lathe") {
    Lathe(d, s);
  } else if (shape == "extrude") {
    Extrude(d, s);
  } else if (shape == "tube") {
    Tube(d, s);
  } else {
    d.Fail(
        "shape",
        "one of box, rounded_box, cylinder, cone, sphere, capsule, torus, plane, disc, lathe, extrude, tube "
        "(not '" +
            shape + "')");
    return false;
  }
  return true;
}

// Applied from right to left: a point is scaled, then rotated, then moved. The scale thus follows
// the shape's own axes, and the offset is neither scaled nor turned by this node, though the
// parents' matrices do act on it.
Mat4 LocalMatrix(const Desc& d) {
  const Vec3 offset = d.Vector("offset", Vec3(0.f));
  const Vec3 rotation = d.Vector("rotation", Vec3(0.f));
  const Vec3 scale = d.Vector("scale", Vec3(1.f), true);
  return glm::translate(Mat4(1.f), offset) * glm::mat4_cast(QuatFromEuler(rotation)) *
         glm::scale(Mat4(1.f), scale);
}

// Declared ahead because the two functions call each other: BuildNode makes the copies of a node
// through BuildCopy, which builds each part through BuildNode.
bool BuildNode(const json& j, const std::string& path, const Mat4& parent, Color parentColor, int depth,
               MeshData* out, std::string* error);

// One copy of a node: its shape, then its parts, placed by `parent` and
// coloured by `parentColor`.
bool BuildCopy(const Desc& d, const Mat4& parent, Color parentColor, int depth, MeshData* out,
               std::string* error) {
  const std::string& path = d.path();
  const Mat4 m = parent * LocalMatrix(d);
  const Color color = parentColor * d.Colour("color", Color(1.f));
  bool ok = error->empty();
  if (d.Find("shape")) {
    // Marks where this shape starts in the shared arrays, so that the net and the normals pass
    // leave earlier shapes alone. The net goes first, so flat or smooth normals are worked out
    // from the mesh as ApplyNet leaves it.
    const size_t firstVertex = out->vertices.size(), firstIndex = out->indices.size();
    Sink sink(*out, m, color);
    ok = BuildShape(d, d.Str("shape", ""), sink) && ok;
    Net(d, parentColor, out, firstVertex);
    const std::string normals = d.Str("normals", "");
    if (normals == "flat")
      FlattenNormals(out, firstVertex, firstIndex);
    else if (normals == "smooth")
      SmoothNormals(out, firstVertex);
    else if (!normals.empty())
      d.Fail("normals", "\"flat\" or \"smooth\"");
  }
  if (const json* parts = d.Find("parts")) {
    if (!parts->is_array()) {
      d.Fail("parts", "an array of mesh descriptions");
      return false;
    }
    // Parts inherit this node's matrix and colour, not the net's colour. The call stands to the
    // left of && so that the remaining parts are still visited after one has failed.
    for (size_t i = 0; i < parts->size(); ++i)
      ok =
          BuildNode((*parts)[i], path + "/parts/" + std::to_string(i), m, color, depth + 1, out, error) && ok;
  }
  return ok;
}

// "repeat": {"count": [nx, ny, nz], "step": [dx, dy, dz], "stagger": s, "vary": v, "seed": n}
// copies the node on a grid in its parent's space (bricks, tiles, pickets,
// boards); every odd row along y moves `stagger` along x (a running bond),
// and each copy's colour is darkened by up to `vary`, the same every time.
struct Repeat {
  // The defaults describe one copy with no offset, so a node without "repeat" goes through the
  // same loop in BuildNode as any other.
  glm::ivec3 count{1};
  Vec3 step{0.f};
  float stagger = 0.f, vary = 0.f;
  uint32_t seed = 1;
};

constexpr int kMaxCopies = 4096;

bool ReadRepeat(const Desc& node, Repeat* r) {
  const json* j = node.Find("repeat");
  if (!j) return true;
  if (!j->is_object())
    return node.Fail("repeat", "{\"count\", \"step\", \"stagger\", \"vary\", \"seed\"}"), false;
  const Desc d(*j, node.path() + "/repeat", node.error());
  const Vec3 count = d.Vector("count", Vec3(1.f));
  for (int k = 0; k < 3; ++k) {
    // Vector gives floats, so whole numbers are checked by hand. The range is tested before the
    // conversion to int, and the negated form also refuses NaN.
    if (!(count[k] >= 1.f && count[k] <= float(kMaxCopies)) || count[k] != std::floor(count[k]))
      return d.Fail("count", "[nx, ny, nz], whole numbers of 1 or more"), false;
    r->count[k] = int(count[k]);
  }
  if (r->count.x * r->count.y * r->count.z > kMaxCopies)
    return d.Fail("count", "at most " + std::to_string(kMaxCopies) + " copies in all"), false;
  r->step = d.Vector("step", Vec3(0.f));
  r->stagger = d.Num("stagger", 0.f);
  r->vary = d.Num("vary", 0.f, 0.f, 1.f);
  r->seed = uint32_t(d.Int("seed", 1, 0, 1 << 30));
  return node.error()->empty();
}

float CopyTone(const Repeat& r, int i, int j, int k) {
  if (r.vary <= 0.f) return 1.f;
  // The tone depends on nothing but the seed and the copy's grid position, with no generator
  // state, so adding copies leaves the tones of the existing ones alone. Unsigned arithmetic makes
  // the overflow in these products wrap in a defined way.
  uint32_t h = r.seed * 0x9E3779B9u ^ uint32_t(i) * 0x85EBCA6Bu ^ uint32_t(j) * 0xC2B2AE35u ^
               uint32_t(k) * 0x27D4EB2Fu;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  // The top 24 bits fit a float exactly and give a fraction from 0 up to just below 1. With vary
  // 0.2 the tone lies above 0.8 and at most 1; a hash of 0x80000000 gives one half, hence 0.9.
  return 1.f - r.vary * float(h >> 8) / float(1u << 24);
}

bool BuildNode(const json& j, const std::string& path, const Mat4& parent, Color parentColor, int depth,
               MeshData* out, std::string* error) {
  if (!j.is_object()) {
    if (error->empty()) *error = (path.empty() ? "/" : path) + ": expected a mesh description object";
    return false;
  }
  // The top node has depth 0 and its parts depth 1, so eight levels of parts pass and a ninth
  // fails. This also bounds the recursion.
  if (depth > 8) {
    if (error->empty()) *error = path + ": parts nested deeper than 8 levels";
    return false;
  }
  const Desc d(j, path, error);
  Repeat r;
  bool ok = ReadRepeat(d, &r);
  for (int k = 0; ok && k < r.count.z; ++k)
    for (int jj = 0; ok && jj < r.count.y; ++jj)
      for (int i = 0; ok && i < r.count.x; ++i) {
        // The step comes before the node's own matrix, so rotating or scaling the node turns or
        // sizes each copy and leaves the grid as it was. With step (1, 0.5, 0) and stagger 0.5,
        // the copy i = 2, jj = 1 sits at (2.5, 0.5, 0).
        const Vec3 at =
            r.step * Vec3(float(i), float(jj), float(k)) + Vec3(jj % 2 ? r.stagger : 0.f, 0.f, 0.f);
        const float tone = CopyTone(r, i, jj, k);
        // Darkening the parent colour carries the tone into the shape, its net and its parts
        // alike. Alpha is multiplied by 1 and so stays as it was.
        const Color shade = parentColor * Color(tone, tone, tone, 1.f);
        ok = BuildCopy(d, parent * glm::translate(Mat4(1.f), at), shade, depth, out, error) && ok;
        if (out->vertices.size() > kMaxVertices) {
          if (error->empty())
            *error = (path.empty() ? "/" : path) + ": the mesh is too large (over 400000 vertices)";
          return false;
        }
      }
  if (!d.Find("shape") && !d.Find("parts")) d.Fail("shape", "a \"shape\" or \"parts\"");
  return ok && error->empty();
}

// ---------------------------------------------------------------- blend shapes

// A morph as a map of each base vertex to its target position, with the
// target's normal from the map's local stretch (sx, sy, sz at the vertex).
struct Morph {
  Vec3 pivot;          // fixed point (the base centre of the bounds unless given)
  Vec3 scale;          // uniform part of the stretch
  float bulge = 0.f;   // extra x/z growth at mid-height (squeeze)
  float spread = 0.f;  // extra x/z growth towards the base (melt)
};

BlendShape MakeBlendShape(const MeshData& mesh, const std::string& name, const Morph& m) {
  BlendShape b;
  b.name = name;
  // A flat mesh has no height; the small minimum avoids dividing by zero and puts its vertices at
  // t = 0, the foot.
  const float height = std::max(mesh.boundsMax.y - mesh.boundsMin.y, 1e-6f);
  for (const MeshVertex& v : mesh.vertices) {
    const float t = std::clamp((v.position.y - mesh.boundsMin.y) / height, 0.f, 1.f);
    // Squeezing widens the whole body and the middle most; melting spreads the foot.
    const float radial = 1.f + m.bulge * (0.6f + 0.4f * std::sin(kPi * t)) + m.spread * (1.f - t) * (1.f - t);
    const Vec3 stretch{m.scale.x * radial, m.scale.y, m.scale.z * radial};
    const Vec3 rel = v.position - m.pivot;
    // Stored as the change from the base position, so shapes can be weighted and added together. A
    // vertex at the pivot has a delta of zero.
    b.deltaPosition.push_back(m.pivot + rel * stretch - v.position);
    // Normals transform by the inverse stretch.
    const Vec3 n = glm::normalize(v.normal / glm::max(stretch, Vec3(1e-4f)));
    b.deltaNormal.push_back(n - v.normal);
  }
  return b;
}

// Needs the final vertices and their bounds: each shape holds one delta per vertex in the same
// order, and the default pivot is the centre of the bounds' foot. GenerateWith runs ComputeBounds
// first.
bool BuildBlendShapes(const json& list, MeshData* out, std::string* error) {
  if (!list.is_array()) {
    *error = "/blendShapes: expected an array of blend shapes (names or objects with \"kind\")";
    return false;
  }
  const Vec3 base{(out->boundsMin.x + out->boundsMax.x) * 0.5f, out->boundsMin.y,
                  (out->boundsMin.z + out->boundsMax.z) * 0.5f};
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = "/blendShapes/" + std::to_string(i);
    // "melt" is short for {"kind": "melt"}. The entry is a local copy because Desc keeps a
    // reference and needs an object that lives through the whole loop pass.
    const json entry = list[i].is_string() ? json{{"kind", list[i]}} : list[i];
    if (!entry.is_object()) {
      *error = path + ": expected a name or an object with \"kind\"";
      return false;
    }
    const Desc d(entry, path, error);
    const std::string kind = d.Str("kind", "");
    Morph m{d.Vector("pivot", base), Vec3(1.f)};
    if (kind == "shrink") {
      m.scale.y = 1.f - d.Num("amount", 0.6f, 0.f, 1.f);
    } else if (kind == "squeeze") {
      const float a = d.Num("amount", 0.5f, 0.f, 1.f);
      m.scale.y = 1.f - a;
      // With the defaults this is 0.5 * 0.35 = 0.175: at full weight the body is half as high,
      // 1.175 times as wide at mid-height and 1.105 times at both ends.
      m.bulge = a * d.Num("bulge", 0.35f, 0.f, 4.f);
    } else if (kind == "melt") {
      const float a = d.Num("amount", 0.6f, 0.f, 1.f);
      m.scale.y = 1.f - a;
      // With the defaults this is 0.6 * 0.3 = 0.18: the foot grows to 1.18 times its width,
      // mid-height to 1.045, and the top keeps its width.
      m.spread = a * d.Num("spread", 0.3f, 0.f, 4.f);
    } else if (kind == "thin") {
      const float a = d.Num("amount", 0.5f, 0.f, 1.f);
      m.scale = Vec3(1.f - a, 1.f, 1.f - a);
    } else if (kind == "scale") {
      m.scale = d.Vector("scale", Vec3(1.f), true);
    } else {
      d.Fail("kind", "one of shrink, squeeze, melt, thin, scale");
    }
    if (!error->empty()) return false;
    out->blendShapes.push_back(MakeBlendShape(*out, kind, m));
  }
  return true;
}

}  // namespace

void MeshData::ComputeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3(0.f);
    return;
  }
  // Seeded from a real vertex, not from zero, so that the origin does not slip into the bounds of
  // a mesh lying away from it.
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

namespace {

// The top level's "ao": a strength, or {"strength": s, "radius": r}; the
// radius defaults to a quarter of the mesh's diagonal.
bool Occlusion(const json& description, const MeshData& mesh, float* strength, float* radius,
               std::string* error) {
  // False means either that no "ao" was given or that it was wrong; the error string tells the two
  // apart. The description must be an object, and the mesh's bounds must already be computed for
  // the default radius.
  const auto it = description.find("ao");
  if (it == description.end()) return false;
  const float diagonal = glm::length(mesh.boundsMax - mesh.boundsMin);
  *radius = 0.25f * diagonal;
  if (it->is_number()) {
    *strength = it->get<float>();
  } else if (it->is_object()) {
    const Desc d(*it, "/ao", error);
    *strength = d.Num("strength", 0.6f, 0.f, 1.f);
    *radius = d.Num("radius", *radius, 0.f);
  } else {
    *error = "/ao: expected a strength from 0 to 1 or {\"strength\": s, \"radius\": r}";
    return false;
  }
  if (!(*strength >= 0.f && *strength <= 1.f)) {
    if (error->empty()) *error = "/ao: expected a strength from 0 to 1";
    return false;
  }
  return error->empty();
}

}  // namespace

namespace {

// The mesh and its blend shapes; its occlusion from `bake`, which gets the
// strength and radius the description asks for (0 when none).
bool GenerateWith(const json& description, MeshData* out, std::string* error,
                  const std::function<void(MeshData*, float, float)>& bake) {
  *out = MeshData{};
  // Collected locally so that callers may pass a null `error`, while Desc and the builders can
  // rely on a real string. At the end the caller's string is overwritten, with an empty text on
  // success.
  std::string err;
  bool ok = BuildNode(description, "", Mat4(1.f), Color(1.f), 0, out, &err);
  out->ComputeBounds();
  float strength = 0.f, radius = 0.f;
  // Occlusion is called before `bake` is tested, so a wrong "ao" is reported even when nothing
  // will be baked. The bounds computed above give it its default radius.
  if (ok && description.is_object() && Occlusion(description, *out, &strength, &radius, &err) && bake)
    bake(out, strength, radius);
  ok = ok && err.empty();
  if (ok && description.is_object() && description.contains("blendShapes"))
    ok = BuildBlendShapes(description["blendShapes"], out, &err);
  if (error) *error = err;
  return ok;
}

}  // namespace

bool GenerateMesh(const json& description, MeshData* out, std::string* error, bool bakeOcclusion) {
  // A null pointer makes an empty std::function, which tests as false in GenerateWith.
  if (!bakeOcclusion) return GenerateWith(description, out, error, nullptr);
  return GenerateWith(description, out, error, BakeOcclusion);
}

bool GenerateMesh(const json& description, MeshData* out, std::string* error, const BakedOcclusion& baked) {
  return GenerateWith(description, out, error, [&](MeshData* m, float strength, float radius) {
    if (strength <= 0.f || radius <= 0.f || m->indices.empty()) return;
    const std::vector<uint8_t>* factors = baked.Find(description);
    // Stored factors are matched to vertices by position in the list, so a different count means
    // they belong to another mesh; the occlusion is then baked afresh.
    if (!factors || factors->size() != m->vertices.size()) return BakeOcclusion(m, strength, radius);
    for (size_t i = 0; i < m->vertices.size(); ++i) {
      Color& col = m->vertices[i].color;
      // 255 leaves the colour as it is, 0 makes it black, and 128 scales it by about 0.5. Alpha is
      // left alone.
      col = Color(Vec3(col) * (float((*factors)[i]) / 255.f), col.a);
    }
  });
}

bool MeshOcclusionFactors(const json& description, std::vector<float>* factors, std::string* error) {
  MeshData mesh;
  // Cleared first, so an empty list tells the caller that there was no occlusion to compute or
  // that the build failed.
  factors->clear();
  return GenerateWith(description, &mesh, error, [&](MeshData* m, float strength, float radius) {
    if (strength > 0.f && radius > 0.f && !m->indices.empty()) *factors = OcclusionFactors(*m, strength, radius);
  });
}

void ApplyBlendShapes(const MeshData& mesh, const std::vector<float>& weights, std::vector<MeshVertex>* out) {
  *out = mesh.vertices;
  bool any = false;
  for (size_t s = 0; s < mesh.blendShapes.size() && s < weights.size(); ++s) {
    // Weights are percentages: at 50, a delta of -0.6 moves the vertex by -0.3. They are not
    // clamped, and weights or shapes without a counterpart are ignored.
    const float w = weights[s] / 100.f;
    if (w == 0.f) continue;
    any = true;
    const BlendShape& b = mesh.blendShapes[s];
    for (size_t i = 0; i < out->size(); ++i) {
      (*out)[i].position += b.deltaPosition[i] * w;
      (*out)[i].normal += b.deltaNormal[i] * w;
    }
  }
  // With no active weight the copied normals are untouched, so the normalising pass can be
  // skipped.
  if (!any) return;
  for (MeshVertex& v : *out) {
    const float len = glm::length(v.normal);
    v.normal = len > 1e-9f ? v.normal / len : Vec3(0, 1, 0);
  }
}

}  // namespace tare::render

namespace tare {

bool ValidateMeshDescription(const nlohmann::json& description, std::string* error) {
  render::MeshData mesh;
  // Validation is a full build thrown away afterwards, so it catches what generation would, the
  // vertex limit included. Skipping the bake saves work without skipping the check of "ao".
  return render::GenerateMesh(description, &mesh, error, false);
}

bool MeshBounds(const nlohmann::json& description, Vec3* lo, Vec3* hi) {
  struct Bounds {
    bool any;
    Vec3 lo, hi;
  };
  static std::map<std::string, Bounds> known;
  // nlohmann::json sorts object keys by default, so descriptions that differ only in key order or
  // white space share one entry. Entries are kept for the life of the process.
  const std::string key = description.dump();
  auto it = known.find(key);
  if (it == known.end()) {
    render::MeshData mesh;
    std::string error;
    render::GenerateMesh(description, &mesh, &error, /*bakeOcclusion=*/false);  // shading moves no vertex
    mesh.ComputeBounds();
    // Failed descriptions are remembered too, so they are not built again. `any` records whether
    // there were vertices, not whether the build succeeded; without vertices both corners are
    // zero.
    it = known.emplace(key, Bounds{!mesh.vertices.empty(), mesh.boundsMin, mesh.boundsMax}).first;
  }
  *lo = it->second.lo;
  *hi = it->second.hi;
  return it->second.any;
}

}  // namespace tare
