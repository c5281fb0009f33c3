// Ambient occlusion baked into a mesh's vertex colours at load: each vertex
// looks out over its hemisphere, and what the mesh itself hides of that view
// darkens it. Creases (a handle's root, a lid's seam, the groove between two
// lobes) then read without any extra pass in the renderer.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include <glm/gtc/constants.hpp>

#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

constexpr int kRays = 24;
constexpr int kLeafSize = 4;

// A bounding-volume tree over the mesh's triangles, split at the median of
// the longest axis.
class TriangleTree {
 public:
  explicit TriangleTree(const MeshData& mesh) : mesh_(mesh) {
    const size_t count = mesh.indices.size() / 3;
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0u);
    centre_.resize(count);
    for (size_t t = 0; t < count; ++t) centre_[t] = (P(t, 0) + P(t, 1) + P(t, 2)) / 3.f;
    if (!count) return;
    nodes_.resize(1);
    Build(0, 0, uint32_t(count));
  }

  // The nearest hit along the ray within maxT, or maxT when none. Nearer
  // children are visited first, so farther ones are mostly culled.
  float Nearest(Vec3 origin, Vec3 dir, float maxT) const {
    if (nodes_.empty()) return maxT;
    Vec3 inv;
    for (int k = 0; k < 3; ++k) inv[k] = std::abs(dir[k]) > 1e-12f ? 1.f / dir[k] : 1e30f;
    float best = maxT;
    uint32_t stack[64];
    int top = 0;
    if (Enter(nodes_[0], origin, inv, best) > best) return maxT;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = nodes_[stack[--top]];
      if (node.count > 0) {
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
          best = std::min(best, HitTriangle(order_[i], origin, dir, best));
        continue;
      }
      const float a = Enter(nodes_[node.first], origin, inv, best);
      const float b = Enter(nodes_[node.first + 1], origin, inv, best);
      if (top + 2 > 64) continue;
      const bool aFirst = a <= b;
      const float near = aFirst ? a : b, far = aFirst ? b : a;
      if (far <= best) stack[top++] = aFirst ? node.first + 1 : node.first;
      if (near <= best) stack[top++] = aFirst ? node.first : node.first + 1;
    }
    return best;
  }

 private:
  struct Node {
    Vec3 lo{1e30f}, hi{-1e30f};
    uint32_t first = 0,
             count = 0;  // leaf: triangles [first, first + count) of order_; else children first, first + 1
  };

  Vec3 P(size_t t, int k) const { return mesh_.vertices[mesh_.indices[t * 3 + size_t(k)]].position; }

  void Build(uint32_t at, uint32_t begin, uint32_t end) {
    Node node;
    for (uint32_t i = begin; i < end; ++i)
      for (int k = 0; k < 3; ++k) {
        node.lo = glm::min(node.lo, P(order_[i], k));
        node.hi = glm::max(node.hi, P(order_[i], k));
      }
    if (end - begin <= kLeafSize) {
      node.first = begin, node.count = end - begin;
      nodes_[at] = node;
      return;
    }
    const Vec3 extent = node.hi - node.lo;
    const int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
    const uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](uint32_t a, uint32_t b) { return centre_[a][axis] < centre_[b][axis]; });
    // Children sit side by side, so a node keeps only the first one's index.
    node.first = uint32_t(nodes_.size()), node.count = 0;
    nodes_[at] = node;
    nodes_.resize(nodes_.size() + 2);
    Build(node.first, begin, mid);
    Build(node.first + 1, mid, end);
  }

  // Where the ray enters the box (at least 0), or infinity when it misses it
  // within maxT.
  static float Enter(const Node& n, Vec3 o, Vec3 inv, float maxT) {
    const Vec3 t0 = (n.lo - o) * inv, t1 = (n.hi - o) * inv;
    const Vec3 lo = glm::min(t0, t1), hi = glm::max(t0, t1);
    const float enter = std::max({lo.x, lo.y, lo.z, 0.f}), leave = std::min({hi.x, hi.y, hi.z, maxT});
    return enter <= leave ? enter : 1e30f;
  }

  // Either side of the triangle counts: a vertex buried in another part is
  // hidden, and dark is right for it.
  float HitTriangle(uint32_t t, Vec3 o, Vec3 d, float maxT) const {
    const Vec3 a = P(t, 0), e1 = P(t, 1) - a, e2 = P(t, 2) - a;
    const Vec3 pv = glm::cross(d, e2);
    const float det = glm::dot(e1, pv);
    if (std::abs(det) < 1e-14f) return maxT;
    const float inv = 1.f / det;
    const Vec3 tv = o - a;
    const float u = glm::dot(tv, pv) * inv;
    if (u < 0.f || u > 1.f) return maxT;
    const Vec3 qv = glm::cross(tv, e1);
    const float v = glm::dot(d, qv) * inv;
    if (v < 0.f || u + v > 1.f) return maxT;
    const float hit = glm::dot(e2, qv) * inv;
    return hit > 0.f && hit < maxT ? hit : maxT;
  }

  const MeshData& mesh_;
  std::vector<Node> nodes_;
  std::vector<uint32_t> order_;
  std::vector<Vec3> centre_;
};

// Directions over the hemisphere about +z, denser towards the pole (cosine
// weighted, so each ray counts the same), on a golden-angle spiral.
std::vector<Vec3> HemisphereDirections() {
  std::vector<Vec3> dirs;
  const float golden = glm::pi<float>() * (3.f - std::sqrt(5.f));
  for (int i = 0; i < kRays; ++i) {
    const float u = (float(i) + 0.5f) / float(kRays);
    const float r = std::sqrt(u), a = golden * float(i);
    dirs.push_back({r * std::cos(a), r * std::sin(a), std::sqrt(std::max(0.f, 1.f - u))});
  }
  return dirs;
}

}  // namespace

std::vector<float> OcclusionFactors(const MeshData& m, float strength, float radius) {
  std::vector<float> factors(m.vertices.size(), 1.f);
  if (strength <= 0.f || radius <= 0.f || m.indices.empty()) return factors;
  const TriangleTree tree(m);
  static const std::vector<Vec3> kDirs = HemisphereDirections();
  const float lift = radius * 1e-3f;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const MeshVertex& v = m.vertices[i];
    const Vec3 n = v.normal;
    const Vec3 helper = std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    Vec3 tx = glm::normalize(glm::cross(helper, n));
    Vec3 ty = glm::cross(n, tx);
    // Each vertex turns the pattern by its own angle, so neighbours sample
    // different directions and no banding shows.
    const float spin = float((i * 2654435761u) % 6283u) * 1e-3f;
    const float c = std::cos(spin), s = std::sin(spin);
    const Vec3 rx = tx * c + ty * s, ry = ty * c - tx * s;
    const Vec3 origin = v.position + n * lift;
    float sum = 0.f;
    for (const Vec3& d : kDirs) {
      const Vec3 dir = rx * d.x + ry * d.y + n * d.z;
      const float t = tree.Nearest(origin, dir, radius) / radius;
      if (t < 1.f) sum += 1.f - t * t;
    }
    factors[i] = 1.f - std::clamp(strength * (sum / float(kRays)), 0.f, 1.f);
  }
  return factors;
}

void BakeOcclusion(MeshData* mesh, float strength, float radius) {
  MeshData& m = *mesh;
  if (strength <= 0.f || radius <= 0.f || m.indices.empty()) return;
  const std::vector<float> factors = OcclusionFactors(m, strength, radius);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    Color& col = m.vertices[i].color;
    col = Color(Vec3(col) * factors[i], col.a);
  }
}

// ---------------------------------------------------------------- baked ahead

namespace {

constexpr char kOcclusionMagic[8] = {'T', 'A', 'R', 'E', 'A', 'O', '1', '\n'};

template <class T>
bool ReadValue(std::FILE* f, T* v) {
  return std::fread(v, sizeof *v, 1, f) == 1;
}

}  // namespace

uint64_t BakedOcclusion::Key(const nlohmann::json& description) {
  // FNV-1a over the canonical text: keys are sorted and numbers written the
  // same way everywhere, so the build machine and the browser agree.
  uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : description.dump()) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

bool BakedOcclusion::Load(const std::string& path, std::string* error) {
  factors_.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  char magic[8] = {};
  uint32_t count = 0;
  bool ok = std::fread(magic, 1, 8, f) == 8 && std::equal(magic, magic + 8, kOcclusionMagic) &&
            ReadValue(f, &count);
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint64_t key = 0;
    uint32_t n = 0;
    ok = ReadValue(f, &key) && ReadValue(f, &n) && n <= (1u << 24);
    if (!ok) break;
    std::vector<uint8_t> values(n);
    ok = std::fread(values.data(), 1, n, f) == n;
    if (ok) factors_[key] = std::move(values);
  }
  std::fclose(f);
  if (!ok) {
    factors_.clear();
    if (error) *error = path + " is not a whole occlusion bake";
  }
  return ok;
}

bool BakedOcclusion::Write(const std::string& path,
                           const std::vector<std::pair<uint64_t, std::vector<float>>>& meshes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  const uint32_t count = uint32_t(meshes.size());
  bool ok = std::fwrite(kOcclusionMagic, 1, 8, f) == 8 && std::fwrite(&count, sizeof count, 1, f) == 1;
  for (const auto& [key, factors] : meshes) {
    const uint32_t n = uint32_t(factors.size());
    std::vector<uint8_t> values(n);
    for (uint32_t i = 0; i < n; ++i) values[i] = uint8_t(std::lround(std::clamp(factors[i], 0.f, 1.f) * 255.f));
    ok = ok && std::fwrite(&key, sizeof key, 1, f) == 1 && std::fwrite(&n, sizeof n, 1, f) == 1 &&
         std::fwrite(values.data(), 1, n, f) == n;
  }
  ok = std::fclose(f) == 0 && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

const std::vector<uint8_t>* BakedOcclusion::Find(const nlohmann::json& description) const {
  if (factors_.empty()) return nullptr;
  const auto it = factors_.find(Key(description));
  return it == factors_.end() ? nullptr : &it->second;
}

}  // namespace tare::render
