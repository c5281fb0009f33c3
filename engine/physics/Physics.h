#pragma once
// Box colliders, trigger contacts and ray casts. Oriented-box tests are our own.
//
// Trigger pass (frame phase 4): a pair of enabled colliders on active objects,
// at least one of them a trigger, that begins to overlap this frame gets
// OnContact on the enabled components of both objects (first object's
// components, then the second's; pairs ordered by collider creation). A pair
// ends when the colliders separate or either is disabled or hidden; touching
// again after that is a new contact. Contacts are gathered first and
// delivered after the pass, so handlers may move, hide or destroy freely.
// A collider whose world box is not finite (a NaN or infinite pose) touches
// nothing and is never hit by a ray.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scene/Scene.h"

namespace tare {

class BoxCollider : public Component {
  TARE_COMPONENT(BoxCollider)
  Vec3 center{0.f};
  Vec3 size{1.f};
  bool isTrigger = false;
  // The box that ray casts (the drag's pick) test, centred like the collider:
  // on each axis the larger of this and `size` (0: just `size`). Trigger
  // contacts always use `size`, so a small prop can be easy to pick without
  // touching its neighbours sooner.
  Vec3 pickSize{0.f};

  void Declare(Fields& f) override;
  void OnCreate() override;
  void OnDestroy() override;
  // World-space centre of the box.
  Vec3 worldCenter() const;
  // True when enabled and on an active object that is not being destroyed.
  bool participates() const;
};

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};  // unit length
};

struct RayHit {
  BoxCollider* collider = nullptr;
  float distance = 0.f;
  Vec3 point{0.f};
};

struct OrientedBox {
  Vec3 center{0.f};
  Vec3 axes[3];  // unit axes in world space
  Vec3 halfExtents{0.f};
};

OrientedBox WorldBox(const BoxCollider& c);
OrientedBox WorldPickBox(const BoxCollider& c);
bool Overlaps(const OrientedBox& a, const OrientedBox& b);
std::optional<float> Intersect(const Ray& ray, const OrientedBox& box);

class Physics {
 public:
  // Nearest collider hit (triggers included) within maxDistance whose
  // object's layer is in layerMask, against the colliders' pick boxes.
  std::optional<RayHit> Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) const;
  // Phase 4.
  void Step();

  void Register(BoxCollider* c);
  void Unregister(BoxCollider* c);
  size_t activePairs() const { return pairs_.size(); }
  const std::vector<BoxCollider*>& colliders() const { return colliders_; }

 private:
  struct Pair {
    SlotId a, b;
    bool operator==(const Pair&) const = default;
  };
  // A participating collider as the trigger pass sees it this step.
  struct Candidate {
    OrientedBox box;
    Vec3 lo{0.f}, hi{0.f};  // world-space bounds of `box`
    SlotId id;
    const Object* object = nullptr;
    bool trigger = false;
  };
  using IndexPair = std::pair<uint32_t, uint32_t>;  // into candidates_, first < second
  void FindOverlaps();
  int SweepAxis() const;
  static bool Touch(const Candidate& a, const Candidate& b);
  void Deliver(const Pair& pair);
  void TellObject(Object& receiver, Object& other);

  std::vector<BoxCollider*> colliders_;  // registration order
  std::vector<Pair> pairs_;              // currently overlapping
  // Scratch kept between steps so a steady-state pass does not allocate.
  std::vector<Candidate> candidates_;
  std::vector<Pair> overlapping_;
  std::vector<uint32_t> order_;    // candidates by their low end on the sweep axis
  std::vector<IndexPair> found_;
  std::vector<Pair> previous_;  // last step's pairs, sorted for look-up
  std::vector<Pair> contacts_;  // pairs that began this step
  std::vector<SlotId> receivers_;
};

}  // namespace tare
