/*
 * Works out which parts of the screen must be redrawn by comparing what is drawn this frame with
 * what was drawn the frame before. Begin opens a frame, Add and Touch report into it, and Finish
 * turns the differences into a short list of rects and keeps the frame's entries as the base for
 * the next comparison. An empty list means that nothing changed.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/RenderLocal.h"

namespace tare::render {

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Bounds the points on screen: clip -1..1 maps to 0..width and 0..height, then the box is rounded
// outwards, padded and clamped. With pad 2, x from 100.3 to 200.2 gives 98 to 203. A box wholly
// off screen collapses in the clamp and comes back as the default rect.
PixelRect ProjectPoints(const Mat4& viewProj, const Vec3* points, int count, int width, int height, int pad) {
  const PixelRect all{0, 0, width, height};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < count; ++i) {
    const Vec4 c = viewProj * Vec4(points[i], 1.f);
    if (c.w <= 1e-4f) return all;  // behind the eye: the projection wraps around
    const float x = (c.x / c.w * 0.5f + 0.5f) * float(width), y = (c.y / c.w * 0.5f + 0.5f) * float(height);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (count == 0) return {};
  auto clampTo = [](float v, int hi) { return int(std::clamp(v, 0.f, float(hi))); };
  PixelRect r{clampTo(std::floor(x0) - float(pad), width), clampTo(std::floor(y0) - float(pad), height),
              clampTo(std::ceil(x1) + float(pad), width), clampTo(std::ceil(y1) + float(pad), height)};
  return r.empty() ? PixelRect{} : r;
}

void DirtyRegions::Begin(int width, int height) {
  width_ = width;
  height_ = height;
  current_.clear();
  touched_.clear();
}

void DirtyRegions::Add(uint64_t key, uint64_t hash, const PixelRect& rect) {
  Entry& e = current_[key];
  // A key drawn twice in a frame (it should not be) counts as one thing.
  e.hash = e.hash * 0x100000001b3ull ^ hash;
  e.rect = Union(e.rect, rect);
}

// For areas that have no key to compare: they are redrawn this frame whatever the hashes say, and
// are not remembered for the next.
void DirtyRegions::Touch(const PixelRect& rect) {
  if (!rect.empty()) touched_.push_back(rect);
}

std::vector<PixelRect> DirtyRegions::Finish(bool everything) {
  std::vector<PixelRect> rects = std::move(touched_);
  touched_.clear();
  if (!everything) {
    for (const auto& [key, now] : current_) {
      auto before = previous_.find(key);
      if (before == previous_.end()) {
        rects.push_back(now.rect);
      } else if (before->second.hash != now.hash || !(before->second.rect == now.rect)) {
        // Something that moved needs both places: the new one to show it, the old one to uncover
        // what was behind.
        rects.push_back(now.rect);
        rects.push_back(before->second.rect);
      }
    }
    for (const auto& [key, then] : previous_)
      if (!current_.count(key)) rects.push_back(then.rect);
  }
  // This happens on a full redraw too, so the next frame compares against what is really on
  // screen.
  previous_ = std::move(current_);
  current_.clear();
  const PixelRect all{0, 0, width_, height_};
  if (everything) return {all};
  rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }),
              rects.end());
  // Overlapping rects become their union, until none overlap.
  for (bool merged = true; merged;) {
    // The search starts again after each merge because the grown rect may now reach one already
    // passed. Every merge removes a rect, so the loop ends.
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (rects[i].Overlaps(rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          rects.erase(rects.begin() + std::ptrdiff_t(j));
          merged = true;
          break;
        }
  }
  // The rects no longer overlap here, so the plain sum counts no pixel twice.
  int64_t area = 0;
  for (const PixelRect& r : rects) area += r.area();
  if (double(area) > kMostOfTheScreen * double(all.area())) return {all};
  if (rects.size() > kMaxRects) {
    PixelRect bounds;
    for (const PixelRect& r : rects) bounds = Union(bounds, r);
    return {bounds};
  }
  return rects;
}

}  // namespace tare::render
