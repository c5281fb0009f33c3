/*
 * Simulates a straight drag by sliding a copy of the held prop's box along the screen line to the
 * target and returning the first collider it overlaps; the prop itself is not moved, only a
 * computed position advances from step to step.
 */
#include "tools/checker/DragPath.h"

#include <algorithm>
#include <cmath>

#include "game/play/PlayerOperation.h"
#include "tools/checker/CheckerLocal.h"

namespace tare::framing {

namespace {
// Screen pixels the finger moves between two looks, and the fewest looks a drag takes.
constexpr float kDragStepPixels = 4.f;
constexpr int kDragMinSteps = 16;
}  // namespace

const BoxCollider* FirstTouched(const View& view, Object& held, const BoxCollider& toward,
                                const std::vector<const BoxCollider*>& colliders, float moveHeight) {
  const BoxCollider* own = checker::ColliderOf(held);
  if (!own) return nullptr;
  const Camera& camera = view.camera();
  const Vec3 rest = held.transform().position();
  const Vec3 from3 = camera.WorldToScreenPoint(own->worldCenter());
  const Vec3 to3 = camera.WorldToScreenPoint(toward.worldCenter());
  const Vec2 from(from3.x, from3.y), to(to3.x, to3.y);
  // The drag point for the prop's own centre need not be its position; this offset makes the walk
  // start exactly at rest.
  const Vec3 offset = rest - PlayerOperation::DragPoint(&camera, from, rest, moveHeight);
  const OrientedBox start = WorldBox(*own);
  // A target that the box overlaps at the start is left out too, so the walk can then return null
  // or another collider.
  std::vector<const BoxCollider*> open;
  for (const BoxCollider* c : colliders)
    if (c != own && c->participates() && !Overlaps(start, WorldBox(*c))) open.push_back(c);
  // A 100-pixel drag takes 25 steps, while a 20-pixel one is raised from 5 to 16.
  const int steps =
      std::max(kDragMinSteps, static_cast<int>(std::ceil(glm::length(to - from) / kDragStepPixels)));
  Vec3 at = rest;
  // The target first: a step that begins both contacts reaches it.
  std::stable_partition(open.begin(), open.end(), [&](const BoxCollider* c) { return c == &toward; });
  for (int k = 1; k <= steps; ++k) {
    const Vec2 finger = from + (to - from) * (static_cast<float>(k) / static_cast<float>(steps));
    at = PlayerOperation::DragPoint(&camera, finger, at, moveHeight) + offset;
    OrientedBox box = start;
    box.center += at - rest;
    for (const BoxCollider* c : open)
      if (Overlaps(box, WorldBox(*c))) return c;
  }
  return nullptr;
}

}  // namespace tare::framing
