#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tare {

namespace {

// Below this, two box axes count as parallel in the edge-edge separating-axis
// tests (their cross product is then too short to give a reliable axis).
constexpr float kParallelEpsilon = 1e-6f;

uint64_t Key(SlotId id) { return (uint64_t(id.index) << 32) | id.gen; }

bool PairLess(SlotId a0, SlotId b0, SlotId a1, SlotId b1) {
  if (Key(a0) != Key(a1)) return Key(a0) < Key(a1);
  return Key(b0) < Key(b1);
}

bool LayerInMask(int layer, uint32_t mask) {
  if (layer < 0 || layer > 31) return false;
  return ((1u << layer) & mask) != 0;
}

// A box with a NaN or infinite centre, axis or extent takes part in nothing:
// every comparison with NaN is false, so the separating-axis test would
// report an overlap with everything.
bool Finite(const OrientedBox& b) {
  const auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  return finite(b.center) && finite(b.axes[0]) && finite(b.axes[1]) && finite(b.axes[2]) &&
         finite(b.halfExtents);
}

BoxCollider* LookupCollider(SlotId id) { return static_cast<BoxCollider*>(detail::LookupComponent(id)); }

// An object takes part in physics and receives contacts while it is active and
// neither it nor an ancestor is waiting to be destroyed.
bool ObjectLive(const Object& o) {
  if (!o.activeInHierarchy()) return false;
  for (const Object* p = &o; p; p = p->parent())
    if (p->isDestroying()) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- box collider

void BoxCollider::Declare(Fields& f) {
  Component::Declare(f);
  f("center", center);
  f("size", size);
  f("isTrigger", isTrigger);
  f("pickSize", pickSize);
}

void BoxCollider::OnCreate() { world().physics().Register(this); }
void BoxCollider::OnDestroy() { world().physics().Unregister(this); }

Vec3 BoxCollider::worldCenter() const {
  const Transform& t = object().transform();
  return t.position() + t.rotation() * (center * t.lossyScale());
}

bool BoxCollider::participates() const { return enabled() && ObjectLive(object()); }

// ---------------------------------------------------------------- box tests

OrientedBox WorldBox(const BoxCollider& c) {
  const Transform& t = c.object().transform();
  const Vec3 scale = t.lossyScale();
  const glm::mat3 rot = glm::mat3_cast(t.rotation());
  OrientedBox box;
  box.center = t.position() + rot * (c.center * scale);
  for (int i = 0; i < 3; ++i) box.axes[i] = rot[i];
  box.halfExtents = glm::abs(c.size * scale) * 0.5f;
  return box;
}

OrientedBox WorldPickBox(const BoxCollider& c) {
  OrientedBox box = WorldBox(c);
  const Vec3 pick = glm::abs(c.pickSize * c.object().transform().lossyScale()) * 0.5f;
  box.halfExtents = glm::max(box.halfExtents, pick);
  return box;
}

// Separating-axis test over the 15 candidate axes: the three face normals of
// each box and the nine edge-edge cross products. Boxes that only touch count
// as overlapping.
bool Overlaps(const OrientedBox& a, const OrientedBox& b) {
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
    }
  const Vec3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  const Vec3& ea = a.halfExtents;
  const Vec3& eb = b.halfExtents;

  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // Axis a_i x b_j, written in a's frame.
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(dist) > ra + rb) return false;
    }
  }
  return true;
}

// Slab test in the box's frame. The result is the entering parameter along
// the ray, clamped at 0 when the origin is inside the box.
std::optional<float> Intersect(const Ray& ray, const OrientedBox& box) {
  float tMin = 0.f;
  float tMax = std::numeric_limits<float>::infinity();
  const Vec3 rel = ray.origin - box.center;
  for (int i = 0; i < 3; ++i) {
    const float o = glm::dot(rel, box.axes[i]);
    const float d = glm::dot(ray.direction, box.axes[i]);
    const float h = box.halfExtents[i];
    if (std::fabs(d) < kParallelEpsilon) {
      if (std::fabs(o) > h) return std::nullopt;
      continue;
    }
    float t0 = (-h - o) / d;
    float t1 = (h - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
    if (tMin > tMax) return std::nullopt;
  }
  return tMin;
}

// ---------------------------------------------------------------- physics

void Physics::Register(BoxCollider* c) {
  if (!c || std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end()) return;
  colliders_.push_back(c);
}

void Physics::Unregister(BoxCollider* c) {
  // Order matters: pairs and contacts follow registration order.
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  const SlotId id = c ? c->id() : SlotId{};
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return p.a == id || p.b == id; }),
               pairs_.end());
}

std::optional<RayHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) const {
  const float len = glm::length(ray.direction);
  const Vec3 o = ray.origin;
  if (!(len > 0.f) || !std::isfinite(len) || !std::isfinite(o.x + o.y + o.z)) return std::nullopt;
  const Ray unit{ray.origin, ray.direction / len};
  std::optional<RayHit> best;
  for (BoxCollider* c : colliders_) {
    if (!c->participates() || !LayerInMask(c->object().layer, layerMask)) continue;
    const OrientedBox box = WorldPickBox(*c);
    if (!Finite(box)) continue;
    const std::optional<float> t = Intersect(unit, box);
    if (!t || *t > maxDistance) continue;
    if (best && *t >= best->distance) continue;  // ties go to the earlier collider
    best = RayHit{c, *t, unit.origin + unit.direction * *t};
  }
  return best;
}

void Physics::Step() {
  // 1. Boxes and world bounds of every participating collider, in registration order.
  candidates_.clear();
  for (BoxCollider* c : colliders_) {
    if (!c->participates()) continue;
    Candidate k;
    k.box = WorldBox(*c);
    if (!Finite(k.box)) continue;
    Vec3 reach(0.f);
    for (int i = 0; i < 3; ++i) reach += glm::abs(k.box.axes[i]) * k.box.halfExtents[i];
    k.lo = k.box.center - reach;
    k.hi = k.box.center + reach;
    k.id = c->id();
    k.object = &c->object();
    k.trigger = c->isTrigger;
    candidates_.push_back(k);
  }

  // 2. Pairs overlapping now; a pair within one object is not a contact.
  FindOverlaps();

  // 3. The ones that did not overlap last step began now. Pairs that
  // separated, or whose collider stopped taking part, drop out of pairs_.
  previous_.assign(pairs_.begin(), pairs_.end());
  auto less = [](const Pair& x, const Pair& y) { return PairLess(x.a, x.b, y.a, y.b); };
  std::sort(previous_.begin(), previous_.end(), less);
  contacts_.clear();
  for (const Pair& p : overlapping_)
    if (!std::binary_search(previous_.begin(), previous_.end(), p, less)) contacts_.push_back(p);
  pairs_.swap(overlapping_);

  // 4. Delivery, after the pass: handlers may move, hide or destroy freely.
  for (const Pair& p : contacts_) Deliver(p);
}

// Sweep and prune along the table plane's wider axis (x or z, by the spread
// of the boxes' centres): the boxes sorted by their low end on that axis, each
// is tested only against those that start before it ends there. The pairs are
// then put in registration order, as a test of every pair would find them.
void Physics::FindOverlaps() {
  overlapping_.clear();
  found_.clear();
  const size_t n = candidates_.size();
  if (n < 2) return;
  const int axis = SweepAxis();
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = uint32_t(i);
  std::sort(order_.begin(), order_.end(), [&](uint32_t x, uint32_t y) {
    const float lx = candidates_[x].lo[axis], ly = candidates_[y].lo[axis];
    return lx != ly ? lx < ly : x < y;
  });
  for (size_t s = 0; s < n; ++s) {
    const uint32_t i = order_[s];
    const Candidate& a = candidates_[i];
    for (size_t t = s + 1; t < n; ++t) {
      const uint32_t j = order_[t];
      const Candidate& b = candidates_[j];
      if (b.lo[axis] > a.hi[axis]) break;
      if (Touch(a, b)) found_.push_back(i < j ? IndexPair{i, j} : IndexPair{j, i});
    }
  }
  std::sort(found_.begin(), found_.end());
  for (const IndexPair& p : found_) overlapping_.push_back({candidates_[p.first].id, candidates_[p.second].id});
}

int Physics::SweepAxis() const {
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Candidate& c : candidates_) lo = glm::min(lo, c.box.center), hi = glm::max(hi, c.box.center);
  return hi.z - lo.z > hi.x - lo.x ? 2 : 0;
}

// A contact needs a trigger, two objects, and the boxes' overlap: their world
// bounds first, then the separating-axis test.
bool Physics::Touch(const Candidate& a, const Candidate& b) {
  if (!a.trigger && !b.trigger) return false;
  if (a.object == b.object) return false;
  if (a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y || a.hi.z < b.lo.z ||
      b.hi.z < a.lo.z)
    return false;
  return Overlaps(a.box, b.box);
}

void Physics::Deliver(const Pair& pair) {
  const BoxCollider* a = LookupCollider(pair.a);
  const BoxCollider* b = LookupCollider(pair.b);
  if (!a || !b || !a->participates() || !b->participates()) return;
  const ObjRef first(a->object()), second(b->object());
  TellObject(*first, *second);
  Object* o1 = first.get();
  Object* o2 = second.get();
  if (o1 && o2) TellObject(*o2, *o1);
}

void Physics::TellObject(Object& receiver, Object& other) {
  // Handles, not pointers: a handler may change the component list.
  receivers_.clear();
  for (const auto& c : receiver.components()) receivers_.push_back(c->id());
  for (SlotId id : receivers_) {
    Component* c = detail::LookupComponent(id);
    if (!c || !c->IsActiveAndEnabled() || !ObjectLive(receiver)) continue;
    c->OnContact(other);
  }
}

}  // namespace tare
