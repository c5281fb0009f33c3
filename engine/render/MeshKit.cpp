// The modelling kit's surfaces: a lathe (a profile turned about y), an
// extrusion of a 2D outline with a bevel, and a tube along a path. Each one
// builds in its own space, centred where its points are; Mesh.cpp places it
// with the part's pose and colour. Also the per-part normal modes.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/constants.hpp>

#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

constexpr float kKitPi = glm::pi<float>();
constexpr float kEps = 1e-6f;

template <class V>
V CatmullRom(V p0, V p1, V p2, V p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.f * p1) + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                 (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
}

// One open run of points, rounded with `steps` new points per span; the run's
// ends stay where they are. `param` receives each point's place in the
// original list (index plus fraction).
template <class V>
void RoundRun(const std::vector<V>& pts, size_t first, size_t last, int steps, std::vector<V>* out,
              std::vector<float>* param) {
  const size_t n = last - first + 1;
  auto at = [&](size_t i) { return pts[first + i]; };
  if (n < 3 || steps <= 0) {
    for (size_t i = 0; i < n; ++i) out->push_back(at(i)), param->push_back(float(first + i));
    return;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    const V p0 = i == 0 ? 2.f * at(0) - at(1) : at(i - 1);
    const V p3 = i + 2 < n ? at(i + 2) : 2.f * at(n - 1) - at(n - 2);
    out->push_back(at(i));
    param->push_back(float(first + i));
    for (int k = 1; k <= steps; ++k) {
      const float t = float(k) / float(steps + 1);
      out->push_back(CatmullRom(p0, at(i), at(i + 1), p3, t));
      param->push_back(float(first + i) + t);
    }
  }
  out->push_back(at(n - 1));
  param->push_back(float(last));
}

template <class V>
bool Same(V a, V b) {
  return glm::length(a - b) <= kEps;
}

// Rounds an open list; two equal consecutive points are a corner that the
// rounding keeps (each side is rounded on its own).
template <class V>
std::vector<V> RoundOpen(const std::vector<V>& pts, int steps, std::vector<float>* param) {
  std::vector<V> out;
  size_t start = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (Same(pts[i], pts[i + 1])) {
      RoundRun(pts, start, i, steps, &out, param);
      start = i + 1;
    }
  if (!pts.empty()) RoundRun(pts, start, pts.size() - 1, steps, &out, param);
  return out;
}

// Rounds a closed loop (the last point joins the first). Without corners the
// curve is smooth all round; with corners it starts at the first one.
template <class V>
std::vector<V> RoundClosed(std::vector<V> pts, int steps, std::vector<float>* param) {
  while (pts.size() > 1 && Same(pts.front(), pts.back())) pts.pop_back();
  const size_t n = pts.size();
  std::vector<V> out;
  if (n < 3 || steps <= 0) {
    for (size_t i = 0; i < n; ++i) out.push_back(pts[i]), param->push_back(float(i));
    return out;
  }
  size_t corner = n;
  for (size_t i = 0; i < n && corner == n; ++i)
    if (Same(pts[i], pts[(i + 1) % n])) corner = (i + 1) % n;
  if (corner == n) {
    for (size_t i = 0; i < n; ++i) {
      const V p0 = pts[(i + n - 1) % n], p1 = pts[i], p2 = pts[(i + 1) % n], p3 = pts[(i + 2) % n];
      out.push_back(p1);
      param->push_back(float(i));
      for (int k = 1; k <= steps; ++k) {
        const float t = float(k) / float(steps + 1);
        out.push_back(CatmullRom(p0, p1, p2, p3, t));
        param->push_back(float(i) + t);
      }
    }
    return out;
  }
  std::vector<V> open;
  std::vector<size_t> index;
  for (size_t i = 0; i <= n; ++i) open.push_back(pts[(corner + i) % n]), index.push_back((corner + i) % n);
  std::vector<float> local;
  out = RoundOpen(open, steps, &local);
  out.pop_back();  // the closing copy of the first point
  local.pop_back();
  for (float u : local) {
    const size_t i = size_t(u);
    param->push_back(float(index[i]) + (u - float(i)));
  }
  return out;
}

template <class T>
T Lerp(const std::vector<T>& values, float u) {
  const size_t i = std::min(size_t(std::max(u, 0.f)), values.size() - 1);
  const size_t j = std::min(i + 1, values.size() - 1);
  const float t = u - float(i);
  return values[i] + (values[j] - values[i]) * t;
}

Color ColourAt(const std::vector<Color>& colors, float u) {
  return colors.empty() ? Color(1.f) : Lerp(colors, u);
}

uint32_t Add(MeshData& m, Vec3 p, Vec3 n, Color c) {
  MeshVertex v;
  v.position = p;
  const float len = glm::length(n);
  v.normal = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  v.color = c;
  m.vertices.push_back(v);
  return uint32_t(m.vertices.size() - 1);
}

// A triangle wound so that its face points along `facing`.
void TriangleFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c, Vec3 facing) {
  const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
  if (glm::dot(glm::cross(pb - pa, pc - pa), facing) < 0.f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

void Tri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

float SignedArea(const std::vector<Vec2>& poly) {
  float a = 0.f;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5f * a;
}

float Cross2(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross2(b - a, p - a) >= -1e-9f && Cross2(c - b, p - b) >= -1e-9f && Cross2(a - c, p - c) >= -1e-9f;
}

// The turn between two directions, in degrees (0: straight on).
float TurnDegrees(Vec2 in, Vec2 out) {
  const float li = glm::length(in), lo = glm::length(out);
  if (li < kEps || lo < kEps) return 0.f;
  return std::acos(std::clamp(glm::dot(in / li, out / lo), -1.f, 1.f)) / kDegToRad;
}

// Outward normal of a 2D edge of a counter-clockwise outline, or of a profile
// walked with the outside on its right.
Vec2 RightNormal(Vec2 from, Vec2 to) {
  const Vec2 t = to - from;
  const float len = glm::length(t);
  return len < kEps ? Vec2(0.f) : Vec2(t.y, -t.x) / len;
}

}  // namespace

// ---------------------------------------------------------------- polygons

namespace {

// The smallest angle of a triangle, as its cosine's complement: larger is rounder.
float Roundness(Vec2 a, Vec2 b, Vec2 c) {
  auto cosAt = [](Vec2 p, Vec2 q, Vec2 r) {
    const Vec2 u = q - p, v = r - p;
    const float l = glm::length(u) * glm::length(v);
    return l > 1e-20f ? glm::dot(u, v) / l : 1.f;
  };
  return 1.f - std::max({cosAt(a, b, c), cosAt(b, c, a), cosAt(c, a, b)});
}

}  // namespace

// Ear clipping that cuts the roundest ear first: a rounded rectangle loses
// its corners in small triangles and keeps two large ones in the middle, not
// a fan of slivers across the face (software rasterisers pay for every tile
// a triangle's box touches).
bool TriangulatePolygon(const std::vector<Vec2>& polygon, std::vector<uint32_t>* out) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  std::vector<uint32_t> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = uint32_t(i);
  if (SignedArea(polygon) < 0.f) std::reverse(left.begin(), left.end());
  while (left.size() > 3) {
    size_t best = left.size();
    float bestRound = -1.f;
    for (size_t i = 0; i < left.size(); ++i) {
      const size_t ip = (i + left.size() - 1) % left.size(), in = (i + 1) % left.size();
      const Vec2 a = polygon[left[ip]], b = polygon[left[i]], c = polygon[left[in]];
      if (Cross2(b - a, c - b) <= 1e-12f) continue;  // reflex or flat: not an ear
      bool empty = true;
      for (size_t k = 0; k < left.size() && empty; ++k) {
        if (k == ip || k == i || k == in) continue;
        const Vec2 p = polygon[left[k]];
        if (Same(p, a) || Same(p, b) || Same(p, c)) continue;
        empty = !InTriangle(p, a, b, c);
      }
      if (!empty) continue;
      const float r = Roundness(a, b, c);
      if (r > bestRound) bestRound = r, best = i;
    }
    if (best == left.size()) {  // degenerate rest (collinear or self-touching): fan it
      for (size_t i = 1; i + 1 < left.size(); ++i) out->insert(out->end(), {left[0], left[i], left[i + 1]});
      return true;
    }
    const size_t ip = (best + left.size() - 1) % left.size(), in = (best + 1) % left.size();
    out->insert(out->end(), {left[ip], left[best], left[in]});
    left.erase(left.begin() + long(best));
  }
  out->insert(out->end(), {left[0], left[1], left[2]});
  return true;
}

// ---------------------------------------------------------------- lathe

namespace {

struct ProfileRing {
  Vec2 point;  // (radius, y)
  Vec2 normal;
  Color color;
};

// The lathe's radial factor for ribs (a pumpkin's lobes): 1 on a lobe, 1 -
// depth in the narrow groove between two lobes; and its angular derivative.
std::pair<float, float> RibFactor(int ribs, float depth, float a) {
  if (ribs <= 0 || depth <= 0.f) return {1.f, 0.f};
  const float h = 0.5f * float(ribs) * a;
  const float s = std::sin(h), g = 1.f - std::abs(s);
  const float dg = -(s >= 0.f ? 1.f : -1.f) * std::cos(h) * 0.5f * float(ribs);
  return {1.f - depth * g * g, -2.f * depth * g * dg};
}

void LatheRing(MeshData& m, const LatheSpec& spec, const ProfileRing& ring) {
  const float sweep = spec.sweep * kDegToRad;
  const bool full = spec.sweep >= 360.f - 1e-3f;
  for (int i = 0; i <= spec.segments; ++i) {
    // A full turn's seam repeats the first column exactly.
    const float a = full && i == spec.segments ? 0.f : sweep * float(i) / float(spec.segments);
    const float c = std::cos(a), s = std::sin(a);
    const auto [f, df] = RibFactor(spec.ribs, spec.ribDepth, a);
    const Vec3 er{c, 0.f, s}, et{-s, 0.f, c};
    // A polar curve r(a) has its outward normal along r e_r - r' e_a.
    const Vec3 h = glm::normalize(er * f - et * df);
    const Vec3 n = h * ring.normal.x + Vec3(0.f, ring.normal.y * f, 0.f);
    Add(m, er * (ring.point.x * f) + Vec3(0.f, ring.point.y, 0.f), n, ring.color);
  }
}

// The flat faces that close a lathe turned less than a full turn: the region
// between the profile and the axis, at the start and at the end angle.
void LatheEnds(MeshData& m, const LatheSpec& spec, std::vector<Vec2> poly, std::vector<Color> colors) {
  if (poly.back().x > kEps) poly.push_back({0.f, poly.back().y}), colors.push_back(colors.back());
  if (poly.front().x > kEps) poly.push_back({0.f, poly.front().y}), colors.push_back(colors.front());
  std::vector<Vec2> clean;
  std::vector<Color> cleanColors;
  for (size_t i = 0; i < poly.size(); ++i)
    if (clean.empty() || !Same(clean.back(), poly[i]))
      clean.push_back(poly[i]), cleanColors.push_back(colors[i]);
  while (clean.size() > 1 && Same(clean.front(), clean.back())) clean.pop_back(), cleanColors.pop_back();
  std::vector<uint32_t> tris;
  if (!TriangulatePolygon(clean, &tris)) return;
  const float sweep = spec.sweep * kDegToRad;
  for (int end = 0; end < 2; ++end) {
    const float a = end == 0 ? 0.f : sweep;
    const Vec3 er{std::cos(a), 0.f, std::sin(a)}, et{-std::sin(a), 0.f, std::cos(a)};
    const Vec3 facing = end == 0 ? -et : et;
    const uint32_t base = uint32_t(m.vertices.size());
    for (size_t i = 0; i < clean.size(); ++i)
      Add(m, er * clean[i].x + Vec3(0.f, clean[i].y, 0.f), facing, cleanColors[i]);
    for (size_t t = 0; t < tris.size(); t += 3)
      TriangleFacing(m, base + tris[t], base + tris[t + 1], base + tris[t + 2], facing);
  }
}

}  // namespace

void BuildLathe(const LatheSpec& spec, MeshData* out) {
  MeshData& m = *out;
  std::vector<float> param;
  std::vector<Vec2> pts = RoundOpen(spec.profile, spec.round, &param);
  for (Vec2& p : pts) p.x = std::max(p.x, 0.f);  // a rounded curve may swing past the axis
  std::vector<Color> colors;
  for (float u : param) colors.push_back(ColourAt(spec.colors, u));
  std::vector<bool> corner(pts.size(), false);
  // Caps close the ends off the axis with a flat disc, a hard edge at the rim.
  if (spec.caps && !pts.empty() && pts.front().x > kEps) {
    pts.insert(pts.begin(), {0.f, pts.front().y});
    colors.insert(colors.begin(), colors.front());
    corner.insert(corner.begin(), false);
    corner[1] = true;
  }
  if (spec.caps && !pts.empty() && pts.back().x > kEps) {
    pts.push_back({0.f, pts.back().y});
    colors.push_back(colors.back());
    corner.back() = true;
    corner.push_back(false);
  }
  const size_t n = pts.size();
  if (n < 2) return;
  // Segment normals; a doubled point or a turn sharper than the crease is a hard edge.
  std::vector<Vec2> segNormal(n - 1);
  for (size_t k = 0; k + 1 < n; ++k) segNormal[k] = RightNormal(pts[k], pts[k + 1]);
  auto prevSeg = [&](size_t j) -> int {
    for (int k = int(j) - 1; k >= 0; --k)
      if (!Same(pts[size_t(k)], pts[size_t(k) + 1])) return k;
    return -1;
  };
  auto nextSeg = [&](size_t j) -> int {
    for (size_t k = j; k + 1 < n; ++k)
      if (!Same(pts[k], pts[k + 1])) return int(k);
    return -1;
  };
  for (size_t j = 1; j + 1 < n; ++j) {
    const int a = prevSeg(j), b = nextSeg(j);
    if (Same(pts[j - 1], pts[j]) || Same(pts[j], pts[j + 1])) corner[j] = true;
    if (a >= 0 && b >= 0 &&
        TurnDegrees(pts[size_t(a) + 1] - pts[size_t(a)], pts[size_t(b) + 1] - pts[size_t(b)]) > spec.crease)
      corner[j] = true;
  }
  auto normalAt = [&](size_t j, int seg) -> Vec2 {
    const int a = prevSeg(j), b = nextSeg(j);
    Vec2 nr = segNormal[size_t(seg)];
    if (!corner[j] && a >= 0 && b >= 0) nr = segNormal[size_t(a)] + segNormal[size_t(b)];
    // A smooth pole (a dome's top) faces straight along the axis.
    if (pts[j].x <= kEps && (a < 0 || b < 0) &&
        std::abs(nr.y) > std::cos(spec.crease * kDegToRad) * glm::length(nr))
      nr = Vec2(0.f, nr.y > 0.f ? 1.f : -1.f);
    const float len = glm::length(nr);
    return len > kEps ? nr / len : Vec2(1.f, 0.f);
  };
  std::map<size_t, uint32_t> shared;  // smooth points share one ring between their two bands
  auto ringFor = [&](size_t j, int seg) -> uint32_t {
    if (!corner[j]) {
      if (auto it = shared.find(j); it != shared.end()) return it->second;
    }
    const uint32_t base = uint32_t(m.vertices.size());
    LatheRing(m, spec, {pts[j], normalAt(j, seg), colors[j]});
    if (!corner[j]) shared[j] = base;
    return base;
  };
  for (size_t k = 0; k + 1 < n; ++k) {
    if (Same(pts[k], pts[k + 1])) continue;
    const uint32_t lo = ringFor(k, int(k)), hi = ringFor(k + 1, int(k));
    for (uint32_t i = 0; i < uint32_t(spec.segments); ++i) {
      // A ring on the axis (a pole or a tip) needs one triangle per segment.
      if (pts[k + 1].x > kEps) Tri(m, lo + i, hi + i, hi + i + 1);
      if (pts[k].x > kEps) Tri(m, lo + i, hi + i + 1, lo + i + 1);
    }
  }
  if (spec.sweep < 360.f - 1e-3f) LatheEnds(m, spec, pts, colors);
}

// ---------------------------------------------------------------- extrusion

void BuildExtrusion(const ExtrudeSpec& spec, MeshData* out) {
  MeshData& m = *out;
  std::vector<float> param;
  std::vector<Vec2> raw = RoundClosed(spec.outline, spec.round, &param);
  std::vector<Vec2> pts;
  for (const Vec2& p : raw)
    if (pts.empty() || !Same(pts.back(), p)) pts.push_back(p);
  while (pts.size() > 1 && Same(pts.front(), pts.back())) pts.pop_back();
  if (pts.size() < 3) return;
  if (SignedArea(pts) < 0.f) std::reverse(pts.begin(), pts.end());
  const size_t n = pts.size();
  const float half = 0.5f * spec.depth;
  const float bevel = std::clamp(spec.bevel, 0.f, half);
  std::vector<Vec2> edgeN(n), vertexN(n), miter(n);
  std::vector<bool> corner(n);
  for (size_t k = 0; k < n; ++k) edgeN[k] = RightNormal(pts[k], pts[(k + 1) % n]);
  for (size_t k = 0; k < n; ++k) {
    const size_t p = (k + n - 1) % n;
    const Vec2 sum = edgeN[p] + edgeN[k];
    vertexN[k] = glm::length(sum) > kEps ? glm::normalize(sum) : edgeN[k];
    corner[k] = TurnDegrees(pts[k] - pts[p], pts[(k + 1) % n] - pts[k]) > spec.crease;
    // The inset moves each point along its mitre, so that both edges move in
    // by the same distance; very sharp points are held back (a blade's tip).
    miter[k] = vertexN[k] / std::max(glm::dot(vertexN[k], edgeN[k]), 0.35f);
  }
  auto at = [&](size_t k, float inset) { return pts[k] - miter[k] * inset; };
  // Bands from the back face's rim, along the side, to the front face's rim:
  // (inset, z, normal angle towards +z) at each end of each band.
  struct Step {
    float inset, z, angle;
  };
  std::vector<std::pair<Step, Step>> bands;
  const int steps = std::max(1, spec.bevelSegments);
  const float q = 0.5f * kKitPi;
  auto bevelSteps = [&](float sign) {
    for (int i = 0; i < steps; ++i) {
      const float a0 = q * float(i) / float(steps), a1 = q * float(i + 1) / float(steps);
      // A one-step bevel is a flat chamfer: both rings take its middle normal.
      const float n0 = steps == 1 ? 0.5f * q : a0, n1 = steps == 1 ? 0.5f * q : a1;
      Step s0{bevel * (1.f - std::cos(a0)), sign * (half - bevel + bevel * std::sin(a0)), sign * n0};
      Step s1{bevel * (1.f - std::cos(a1)), sign * (half - bevel + bevel * std::sin(a1)), sign * n1};
      if (sign > 0.f)
        bands.push_back({s0, s1});
      else
        bands.push_back({s1, s0});
    }
  };
  if (bevel > kEps) bevelSteps(-1.f);
  if (half - bevel > kEps) bands.push_back({{0.f, -(half - bevel), 0.f}, {0.f, half - bevel, 0.f}});
  if (bevel > kEps) bevelSteps(1.f);
  auto normal = [&](Vec2 side, float angle) { return Vec3(side * std::cos(angle), std::sin(angle)); };
  for (const auto& [lo, hi] : bands) {
    for (size_t k = 0; k < n; ++k) {
      const size_t k1 = (k + 1) % n;
      const Vec2 s0 = corner[k] ? edgeN[k] : vertexN[k];
      const Vec2 s1 = corner[k1] ? edgeN[k] : vertexN[k1];
      const uint32_t a = Add(m, Vec3(at(k, lo.inset), lo.z), normal(s0, lo.angle), Color(1.f));
      const uint32_t b = Add(m, Vec3(at(k1, lo.inset), lo.z), normal(s1, lo.angle), Color(1.f));
      const uint32_t c = Add(m, Vec3(at(k1, hi.inset), hi.z), normal(s1, hi.angle), Color(1.f));
      const uint32_t d = Add(m, Vec3(at(k, hi.inset), hi.z), normal(s0, hi.angle), Color(1.f));
      Tri(m, a, b, c);
      Tri(m, a, c, d);
    }
  }
  // The two faces, on the outline inset by the whole bevel.
  std::vector<Vec2> face(n);
  for (size_t k = 0; k < n; ++k) face[k] = at(k, bevel);
  std::vector<uint32_t> tris;
  TriangulatePolygon(face, &tris);
  for (float sign : {1.f, -1.f}) {
    const uint32_t base = uint32_t(m.vertices.size());
    for (const Vec2& p : face) Add(m, Vec3(p, sign * half), Vec3(0, 0, sign), Color(1.f));
    for (size_t t = 0; t < tris.size(); t += 3)
      TriangleFacing(m, base + tris[t], base + tris[t + 1], base + tris[t + 2], Vec3(0, 0, sign));
  }
}

// ---------------------------------------------------------------- tube

void BuildTube(const TubeSpec& spec, MeshData* out) {
  MeshData& m = *out;
  std::vector<float> param;
  std::vector<Vec3> pts =
      spec.closed ? RoundClosed(spec.path, spec.round, &param) : RoundOpen(spec.path, spec.round, &param);
  std::vector<float> radius;
  for (float u : param) radius.push_back(spec.radii.empty() ? 0.05f : Lerp(spec.radii, u));
  // Drop repeated points (a corner mark has done its work in the rounding).
  std::vector<Vec3> p;
  std::vector<float> r;
  for (size_t i = 0; i < pts.size(); ++i)
    if (p.empty() || !Same(p.back(), pts[i])) p.push_back(pts[i]), r.push_back(radius[i]);
  if (spec.closed)
    while (p.size() > 1 && Same(p.front(), p.back())) p.pop_back(), r.pop_back();
  const size_t n = p.size();
  if (n < 2 || (spec.closed && n < 3)) return;
  auto idx = [&](long i) { return size_t((i % long(n) + long(n)) % long(n)); };
  std::vector<Vec3> tangent(n);
  std::vector<float> slope(n);
  for (size_t i = 0; i < n; ++i) {
    const bool first = !spec.closed && i == 0, last = !spec.closed && i + 1 == n;
    const size_t a = first ? i : idx(long(i) - 1), b = last ? i : idx(long(i) + 1);
    const Vec3 d = p[b] - p[a];
    tangent[i] = glm::length(d) > kEps ? glm::normalize(d) : Vec3(0, 1, 0);
    slope[i] = glm::length(d) > kEps ? (r[b] - r[a]) / glm::length(d) : 0.f;
  }
  // Frames carried along the path without twisting (parallel transport).
  std::vector<Vec3> normal(n);
  const Vec3 t0 = tangent[0];
  const Vec3 helper = std::abs(t0.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  normal[0] = glm::normalize(glm::cross(glm::cross(t0, helper), t0));
  for (size_t i = 1; i < n; ++i) {
    const Vec3 v = normal[i - 1] - tangent[i] * glm::dot(normal[i - 1], tangent[i]);
    normal[i] = glm::length(v) > kEps ? glm::normalize(v) : normal[i - 1];
  }
  float twist = 0.f;  // a closed loop spreads the frame's mismatch along its length
  if (spec.closed) {
    Vec3 back = normal[n - 1] - tangent[0] * glm::dot(normal[n - 1], tangent[0]);
    if (glm::length(back) > kEps) {
      back = glm::normalize(back);
      twist = std::atan2(glm::dot(glm::cross(back, normal[0]), tangent[0]), glm::dot(back, normal[0]));
    }
  }
  const uint32_t row = uint32_t(spec.sides + 1);
  const uint32_t base = uint32_t(m.vertices.size());
  for (size_t i = 0; i < n; ++i) {
    const float extra = spec.closed ? twist * float(i) / float(n) : 0.f;
    const Vec3 t = tangent[i];
    const Vec3 nn = normal[i] * std::cos(extra) + glm::cross(t, normal[i]) * std::sin(extra);
    const Vec3 bb = glm::cross(nn, t);
    for (int s = 0; s <= spec.sides; ++s) {
      const float a = s == spec.sides ? 0.f : 2.f * kKitPi * float(s) / float(spec.sides);
      const Vec3 radial = nn * std::cos(a) + bb * std::sin(a);
      Add(m, p[i] + radial * r[i], radial - t * slope[i], Color(1.f));
    }
  }
  const size_t spans = spec.closed ? n : n - 1;
  for (size_t i = 0; i < spans; ++i) {
    const uint32_t lo = base + uint32_t(i) * row, hi = base + uint32_t((i + 1) % n) * row;
    for (uint32_t s = 0; s < uint32_t(spec.sides); ++s) {
      Tri(m, lo + s, hi + s, hi + s + 1);
      Tri(m, lo + s, hi + s + 1, lo + s + 1);
    }
  }
  if (spec.closed || !spec.caps) return;
  for (int end = 0; end < 2; ++end) {
    const size_t i = end == 0 ? 0 : n - 1;
    const Vec3 facing = end == 0 ? -tangent[i] : tangent[i];
    if (r[i] <= kEps) continue;
    const uint32_t centre = Add(m, p[i], facing, Color(1.f));
    const uint32_t ring = uint32_t(m.vertices.size());
    for (int s = 0; s < spec.sides; ++s)
      Add(m, m.vertices[base + uint32_t(i) * row + uint32_t(s)].position, facing, Color(1.f));
    for (int s = 0; s < spec.sides; ++s)
      TriangleFacing(m, centre, ring + uint32_t(s), ring + uint32_t((s + 1) % spec.sides), facing);
  }
}

// ---------------------------------------------------------------- net

namespace {

// A point in each unit cell of space, from an integer hash (the same on
// every platform and run).
Vec3 NetSeedPoint(glm::ivec3 c, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  for (int k = 0; k < 3; ++k) {
    h ^= uint32_t(c[k]) + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
  }
  Vec3 p;
  for (int k = 0; k < 3; ++k) {
    h = h * 1664525u + 1013904223u;
    p[k] = 0.1f + 0.8f * float(h >> 8) / float(1u << 24);
  }
  return Vec3(c) + p;
}

// Distance from q to the nearest wall between two cells (cell units).
float NetWallDistance(Vec3 q, uint32_t seed) {
  const glm::ivec3 at(glm::floor(q));
  Vec3 nearest(0.f), second(0.f);
  float d1 = 1e9f, d2 = 1e9f;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      for (int z = -1; z <= 1; ++z) {
        const Vec3 s = NetSeedPoint(at + glm::ivec3(x, y, z), seed);
        const float d = glm::dot(s - q, s - q);
        if (d < d1) {
          d2 = d1, second = nearest;
          d1 = d, nearest = s;
        } else if (d < d2) {
          d2 = d, second = s;
        }
      }
  // The wall is the bisecting plane of the two nearest seeds.
  const float gap = glm::length(second - nearest);
  return gap > kEps ? (d2 - d1) / (2.f * gap) : 0.f;
}

}  // namespace

void ApplyNet(const NetSpec& spec, MeshData* mesh, size_t firstVertex) {
  if (spec.cell <= kEps) return;
  const float half = 0.5f * spec.line;
  for (size_t i = firstVertex; i < mesh->vertices.size(); ++i) {
    MeshVertex& v = mesh->vertices[i];
    const float d = NetWallDistance(v.position / spec.cell, spec.seed);
    // Full colour on the line's middle half, fading out to its edge.
    const float w = 1.f - glm::smoothstep(0.5f * half, half, d);
    if (w <= 0.f) continue;
    v.color = glm::mix(v.color, spec.color, w);
    v.position += v.normal * (spec.relief * w);
  }
}

// ---------------------------------------------------------------- normal modes

void FlattenNormals(MeshData* mesh, size_t firstVertex, size_t firstIndex) {
  MeshData& m = *mesh;
  // The part's triangles use only its own vertices (from firstVertex on):
  // those are replaced by three of their own per triangle.
  std::vector<MeshVertex> verts;
  for (size_t t = firstIndex; t + 2 < m.indices.size(); t += 3) {
    MeshVertex v[3] = {m.vertices[m.indices[t]], m.vertices[m.indices[t + 1]], m.vertices[m.indices[t + 2]]};
    const Vec3 n = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
    const float len = glm::length(n);
    for (MeshVertex& x : v) {
      if (len > 1e-12f) x.normal = n / len;
      m.indices[t + size_t(&x - v)] = uint32_t(firstVertex + verts.size());
      verts.push_back(x);
    }
  }
  m.vertices.resize(firstVertex);
  m.vertices.insert(m.vertices.end(), verts.begin(), verts.end());
}

void SmoothNormals(MeshData* mesh, size_t firstVertex) {
  MeshData& m = *mesh;
  // Vertices at the same place share the average of their face normals,
  // each weighted by the face's angle there (so how a face is split into
  // triangles does not matter).
  auto key = [](Vec3 p) {
    const float q = 1e4f;
    return std::make_tuple(long(std::lround(p.x * q)), long(std::lround(p.y * q)),
                           long(std::lround(p.z * q)));
  };
  std::map<std::tuple<long, long, long>, Vec3> sum;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    if (a < firstVertex || b < firstVertex || c < firstVertex) continue;
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    const Vec3 n = glm::cross(pb - pa, pc - pa);
    if (glm::length(n) < 1e-12f) continue;
    const Vec3 unit = glm::normalize(n);
    auto angle = [](Vec3 p, Vec3 q, Vec3 r) {
      const Vec3 u = q - p, v = r - p;
      return std::acos(
          std::clamp(glm::dot(u, v) / std::max(glm::length(u) * glm::length(v), 1e-12f), -1.f, 1.f));
    };
    sum[key(pa)] += unit * angle(pa, pb, pc);
    sum[key(pb)] += unit * angle(pb, pc, pa);
    sum[key(pc)] += unit * angle(pc, pa, pb);
  }
  for (size_t i = firstVertex; i < m.vertices.size(); ++i) {
    auto it = sum.find(key(m.vertices[i].position));
    if (it != sum.end() && glm::length(it->second) > 1e-12f)
      m.vertices[i].normal = glm::normalize(it->second);
  }
}

}  // namespace tare::render
