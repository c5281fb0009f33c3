#pragma once
// Where a prop is drawn: the world bounds of its meshes and their rectangle
// on screen. The presentation uses them to keep the action in sight, and the
// content checker's framing rules measure with the same bounds.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/render/Render.h"

namespace tare::present {

// Bounds of mesh descriptions in their own space, by the description's hash:
// each description is generated once, however many frames ask.
class MeshBoundsCache {
 public:
  bool Of(const SharedJson& mesh, Vec3* lo, Vec3* hi);

 private:
  struct Entry {
    bool any = false;
    Vec3 lo{0.f}, hi{0.f};
  };
  std::unordered_map<uint64_t, Entry> known_;
};

// The world bounds of what a prop draws at its game pose: its meshes, not
// those of props below it, of its label or of hidden parts. False when it
// draws nothing. Without a cache each description is measured afresh.
bool DrawnBounds(Object& prop, Vec3* lo, Vec3* hi, MeshBoundsCache* cache = nullptr);

// Screen pixels, origin top-left.
struct ScreenBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  float area() const { return width() * height(); }
  Vec2 center() const { return Vec2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f); }
  bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  // The area both share (0 when apart).
  float Shared(const ScreenBox& o) const;
  ScreenBox Union(const ScreenBox& o) const;
  ScreenBox Grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

// The screen rect of a world box seen by `camera` (its game pose); empty where
// a corner lies behind it.
std::optional<ScreenBox> Project(const Camera& camera, Vec3 lo, Vec3 hi);
// The screen rect of a world-space canvas's page (a weight badge) and of the
// shown graphics on it that reach beyond it (the bar under a badge), at its
// game pose or, with `drawn`, where it is drawn (its presentations applied).
std::optional<ScreenBox> ProjectCanvas(const Camera& camera, const Object& canvasObject, bool drawn = false);

}  // namespace tare::present
