// Gathers the user interface into vertex batches for the UI shader: screen
// canvases in pixels, world canvases (the weight badges) placed in 3D on
// their object's plane, readable from the side their forward axis points away
// from.

#include <algorithm>
#include <cmath>
#include <deque>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

constexpr float kTextWeightBold = 0.05f;  // distance-field edge shift: thicker strokes
constexpr float kCornerRadius = 36.f;     // reference units, for rounded panels and buttons

struct CanvasFrame {
  const Object* canvasObject = nullptr;
  bool world = false;
  float unitScale = 1.f;  // rect units per reference unit
  Mat4 pageToWorld{1.f};  // world canvases: page units (y down) to world
  float alpha = 1.f;      // the presentations' opacity reaching the graphic
  // Screen canvases: the presentations' scale reaching the graphic, as
  // position * screenScale + screenOffset (each about its object's rect centre).
  float screenScale = 1.f;
  Vec2 screenOffset{0.f};
  float textScale = 1.f;  // the presentations' larger text reaching the graphic
};

// The product of the UI objects' own scales between a graphic and its canvas,
// which screenRect() also applies.
float ChainScale(const Object& o, const Object* canvasObject) {
  float s = 1.f;
  // The loop stops before the canvas object, so the canvas's own scale is not counted. An object
  // scaled 0.5 inside a parent scaled 2 yields 1.
  for (const Object* p = &o; p && p != canvasObject; p = p->parent())
    s *= std::abs(p->transform().localScale().y);
  return s;
}

void Emit(const std::vector<UIVertex>& tris, Vec4 shape, Vec4 cell, const CanvasFrame& f,
          UiCanvasBatch& batch) {
  // A scaled graphic keeps its corners' and outlines' size in proportion.
  if (!f.world && f.screenScale != 1.f) {
    shape.z *= f.screenScale;
    shape.w *= f.screenScale;
    const int mode = int(shape.x + 0.5f);
    if (mode != int(SpriteMode::Atlas) && mode != int(SpriteMode::Text)) shape.y *= f.screenScale;
  }
  for (const UIVertex& v : tris) {
    UiVertex out;
    if (f.world)
      out.position = Vec3(f.pageToWorld * Vec4(v.position.x, v.position.y, 0.f, 1.f));
    else
      out.position = Vec3(Vec2(v.position) * f.screenScale + f.screenOffset, v.position.z);
    out.color = v.color;
    out.color.a *= f.alpha;
    out.uv = v.uv;
    out.shape = shape;
    out.cell = cell;
    batch.vertices.push_back(out);
  }
}

// Modifiers run in component order on the same list, so each one sees what the previous left and
// may add or remove vertices.
void RunModifiers(const Object& o, std::vector<UIVertex>& tris) {
  for (const auto& c : o.components()) {
    auto* modifier = dynamic_cast<MeshModifier*>(c.get());
    if (modifier && modifier->enabled()) modifier->ModifyMesh(tris);
  }
}

bool HasModifier(const Object& o) {
  return std::any_of(o.components().begin(), o.components().end(),
                     [](const auto& c) { return dynamic_cast<MeshModifier*>(c.get()) != nullptr; });
}

void AddImage(const Image& image, const CanvasFrame& f, const UiSources& src, UiCanvasBatch& batch) {
  const RectTransform* rt = image.object().Get<RectTransform>();
  // A fully transparent image is still built when it has a modifier, since modifiers may rewrite
  // the vertex colours.
  if (!rt || (image.color.a <= 0.f && !HasModifier(image.object()))) return;
  const std::vector<UIVertex> tris = image.BuildMesh();
  if (tris.empty()) return;
  const Rect r = rt->screenRect();
  SpriteInfo info;
  if (src.sprites) info = src.sprites->Find(image.sprite);
  // An unknown name is still drawn, as a solid rect. It is reported once per image using it, so
  // the list can hold duplicates.
  if (!info.known && src.unknownSprites) src.unknownSprites->push_back(image.sprite);
  // The radius is capped at a quarter of the short side: at scale 1 a 200 by 80 rect gets 20, a
  // 400 by 200 one gets the full 36.
  float param = std::min(0.25f * std::min(r.w, r.h),
                         kCornerRadius * f.unitScale * ChainScale(image.object(), f.canvasObject));
  Vec4 cell{0.f};
  if (info.mode == SpriteMode::Atlas) {
    const float n = float(SpriteAtlas::kSize);
    // Atlas sprites have no corner radius, so the same slot carries the cell's width over height,
    // 2 for a 320 by 160 cell.
    param = float(info.cell.w) / float(info.cell.h);
    cell =
        Vec4(float(info.cell.x) / n, float(info.cell.y) / n, float(info.cell.w) / n, float(info.cell.h) / n);
  }
  Emit(tris, Vec4(float(info.mode), param, r.w, r.h), cell, f, batch);
}

// `pixelSize` times `scale`, or less where the widest line or the lines'
// height would leave `box`; never below `pixelSize`.
float LargerTextSize(FontAtlas& font, const std::string& text, const Rect& box, float pixelSize,
                     float scale) {
  const Vec2 perSize = TextExtent(font, text, 1.f);
  float size = pixelSize * scale;
  if (perSize.x > 0.f) size = std::min(size, box.w / perSize.x);
  if (perSize.y > 0.f) size = std::min(size, box.h / perSize.y);
  return std::max(size, pixelSize);
}

void AddText(const Text& text, const CanvasFrame& f, const UiSources& src, UiCanvasBatch& batch) {
  const RectTransform* rt = text.object().Get<RectTransform>();
  if (!rt || !src.font || text.text.empty()) return;
  const Rect r = rt->screenRect();
  float pixelSize = text.fontSize * f.unitScale * ChainScale(text.object(), f.canvasObject);
  if (f.textScale > 1.f) pixelSize = LargerTextSize(*src.font, text.text, r, pixelSize, f.textScale);
  std::vector<UIVertex> tris;
  LayoutText(*src.font, text.text, r, pixelSize, text.align, text.color, &tris);
  RunModifiers(text.object(), tris);
  if (tris.empty()) return;
  Emit(tris, Vec4(float(SpriteMode::Text), text.bold ? kTextWeightBold : 0.f, r.w, r.h), Vec4(0.f), f, batch);
}

CanvasFrame FrameFor(const Canvas& canvas) {
  CanvasFrame f;
  f.canvasObject = &canvas.object();
  f.world = canvas.worldSpace;
  // World canvases keep 1 here because the page matrix below already applies worldUnitsPerPixel.
  f.unitScale = canvas.worldSpace ? 1.f : canvas.scaleFactor();
  if (!f.world) return f;
  // The page is the canvas's own rect, centred on its pivot at the object.
  Vec2 page = Canvas().referenceResolution, pivot{0.5f};
  if (const RectTransform* own = canvas.object().Get<RectTransform>())
    page = own->sizeDelta, pivot = own->pivot;
  const float upp = canvas.worldUnitsPerPixel;
  // Read right to left: move the pivot to the origin, scale to world units while flipping y, then
  // place by the object. With a 200 by 100 page, a centred pivot and 0.01 units per pixel, page
  // corner (0, 0) goes to (-100, -50), then (-1, 0.5), the upper left.
  f.pageToWorld = DrawnLocalToWorld(canvas.object()) * glm::scale(Mat4(1.f), Vec3(upp, -upp, 1.f)) *
                  glm::translate(Mat4(1.f), Vec3(-pivot.x * page.x, -(1.f - pivot.y) * page.y, 0.f));
  return f;
}

// A presentation's scale on a screen canvas: about the centre of its object's
// rect, composed after the presentations nearer the graphic.
void ScaleAboutRect(const Object& o, float scale, CanvasFrame& f) {
  const RectTransform* rt = o.Get<RectTransform>();
  if (!rt) return;
  const Vec2 centre = rt->screenRect().center();
  // Nearer first: pos -> centre + (pos - centre) * scale, then the outer mapping.
  f.screenOffset += centre * (1.f - scale) * f.screenScale;
  f.screenScale *= scale;
}

class Collector {
 public:
  Collector(const UiSources& src) : src_(src) {}

  // `alpha` and `front`: what the presentations above `o` ask for.
  void Walk(const Object& o, const CanvasFrame* frame, UiCanvasBatch* batch, float alpha, bool front) {
    const Presentation* p = o.Get<Presentation>();
    if (p && !p->enabled()) p = nullptr;
    if (!o.activeSelf() && !(p && p->linger)) return;
    if (p) {
      alpha *= p->alpha;
      front = front || p->front;
    }
    if (alpha <= 0.f) return;
    const float textScale = p ? p->textScale : 1.f;
    CanvasFrame own;
    if (const Canvas* canvas = o.Get<Canvas>()) {
      if (!canvas->enabled() || !(canvas->worldSpace ? src_.worldCanvases : src_.screenCanvases)) return;
      own = FrameFor(*canvas);
      own.alpha = alpha;
      frame = &own;
      batch = &batches_.emplace_back();
      batch->worldSpace = canvas->worldSpace;
      batch->sortOrder = canvas->sortOrder;
      batch->depth = glm::length(o.transform().position() - src_.cameraPosition);
      batch->front = front;
    } else if (frame && frame->alpha != alpha) {
      own = *frame;
      own.alpha = alpha;
      frame = &own;
    }
    if (frame && !frame->world && p && p->scale != 1.f) {
      if (frame != &own) own = *frame, frame = &own;
      ScaleAboutRect(o, p->scale, own);
    }
    if (frame && !frame->world && textScale != 1.f) {
      if (frame != &own) own = *frame, frame = &own;
      own.textScale *= textScale;
    }
    if (frame) AddGraphics(o, *frame, *batch);
    for (const Object* child : o.children()) Walk(*child, frame, batch, alpha, front);
  }

  std::vector<UiCanvasBatch> Finish() {
    std::vector<UiCanvasBatch> out;
    // Screen canvases come first, by ascending sortOrder. World canvases follow, those marked
    // front last, and within each group the farthest first so nearer ones blend over them. Ties
    // keep tree order.
    std::stable_sort(batches_.begin(), batches_.end(), [](const UiCanvasBatch& a, const UiCanvasBatch& b) {
      if (a.worldSpace != b.worldSpace) return !a.worldSpace;
      if (!a.worldSpace) return a.sortOrder < b.sortOrder;
      if (a.front != b.front) return b.front;
      return a.depth > b.depth;
    });
    for (UiCanvasBatch& b : batches_)
      if (!b.vertices.empty()) out.push_back(std::move(b));
    return out;
  }

 private:
  void AddGraphics(const Object& o, const CanvasFrame& f, UiCanvasBatch& batch) {
    for (const auto& c : o.components()) {
      if (!c->enabled()) continue;
      if (auto* image = dynamic_cast<const Image*>(c.get()))
        AddImage(*image, f, src_, batch);
      else if (auto* text = dynamic_cast<const Text*>(c.get()))
        AddText(*text, f, src_, batch);
    }
  }

  const UiSources& src_;
  // Growing a vector could move the batches while an outer Walk still holds a pointer to one;
  // appending to a deque does not.
  std::deque<UiCanvasBatch> batches_;  // stable addresses while walking
};

}  // namespace

std::vector<UiCanvasBatch> CollectUi(World& world, const UiSources& sources) {
  Collector collector(sources);
  // Roots start without a frame, so graphics outside any canvas are skipped.
  for (const Object* root : world.roots()) collector.Walk(*root, nullptr, nullptr, 1.f, false);
  return collector.Finish();
}

namespace {

// Two triangles of one plain colour whose corners are the screen's.
bool IsScreenQuad(const std::vector<UiVertex>& v, size_t at, int width, int height) {
  // Also what ends the caller's loop once the batch runs out of vertices.
  if (at + 6 > v.size()) return false;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = at; i < at + 6; ++i) {
    if (UiFamily(int(v[i].shape.x)) != 0 || v[i].color != v[at].color) return false;
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
  }
  // Both triangles together cover the rect only when they are its two halves.
  const Vec2 a = Vec2(v[at + 1].position - v[at].position), b = Vec2(v[at + 2].position - v[at].position);
  const Vec2 c = Vec2(v[at + 4].position - v[at + 3].position),
             d = Vec2(v[at + 5].position - v[at + 3].position);
  // Each cross product is twice a triangle's area. On a 100 by 50 screen the halves give 2500
  // each, matching the 5000 of the bounds; the 0.999 allows for rounding.
  const float area = 0.5f * (std::abs(a.x * b.y - a.y * b.x) + std::abs(c.x * d.y - c.y * d.x));
  const float tolerance = 0.5f;
  return x0 <= tolerance && y0 <= tolerance && x1 >= float(width) - tolerance &&
         y1 >= float(height) - tolerance && area >= (x1 - x0) * (y1 - y0) * 0.999f;
}

}  // namespace

// Removes full-screen quads from the start of the first batch and returns their combined effect,
// so the caller must apply it as dst * mul + add or they vanish from the picture.
UiTint FoldLeadingScreenTint(std::vector<UiCanvasBatch>& batches, int width, int height) {
  UiTint tint;
  if (batches.empty() || batches.front().worldSpace) return tint;
  std::vector<UiVertex>& v = batches.front().vertices;
  size_t at = 0;
  while (IsScreenQuad(v, at, width, height)) {
    // Premultiplied "over": dst = c * a + dst * (1 - a).
    const Color c = v[at].color;
    // From add 0 and mul 1, black at alpha 0.5 and then white at 0.5 leave add 0.5 and mul 0.25.
    tint.add = tint.add * (1.f - c.a) + Vec3(c) * c.a;
    tint.mul *= 1.f - c.a;
    at += 6;
  }
  v.erase(v.begin(), v.begin() + std::ptrdiff_t(at));
  if (v.empty()) batches.erase(batches.begin());
  return tint;
}

}  // namespace tare::render
