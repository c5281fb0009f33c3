#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace tare {

// ---------------------------------------------------------------- canvas

void Canvas::Declare(Fields& f) {
  Component::Declare(f);
  f("worldSpace", worldSpace);
  f("referenceResolution", referenceResolution);
  f("worldUnitsPerPixel", worldUnitsPerPixel);
  f("sortOrder", sortOrder);
}

float Canvas::scaleFactor() const {
  if (worldSpace) return 1.f;  // world-space canvases are placed by the camera, not the screen
  const Screen& screen = world().screen();
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
  return std::min(screen.width / referenceResolution.x, screen.height / referenceResolution.y);
}

// ---------------------------------------------------------------- rect transform

void RectTransform::Declare(Fields& f) {
  Component::Declare(f);
  f("anchorMin", anchorMin);
  f("anchorMax", anchorMax);
  f("pivot", pivot);
  f("anchoredPosition", anchoredPosition);
  f("sizeDelta", sizeDelta);
}

// Rects here use reference units with y up and (x, y) at the lower-left
// corner, in the same space as parentRect.
Rect RectTransform::localRect(const Rect& parentRect) const {
  const Vec2 parentPos{parentRect.x, parentRect.y};
  const Vec2 parentSize{parentRect.w, parentRect.h};
  const Vec2 lo = parentPos + anchorMin * parentSize;
  const Vec2 hi = parentPos + anchorMax * parentSize;
  const Vec2 size = (hi - lo) + sizeDelta;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  const Vec2 corner = pivotAt - pivot * size;
  return {corner.x, corner.y, size.x, size.y};
}

namespace {

// An axis-aligned map from an object's local reference space to the canvas
// space: p -> offset + scale * p. Local scales of UI objects compose into it.
struct UIMap {
  Vec2 offset{0.f};
  Vec2 scale{1.f};
  Vec2 Apply(Vec2 p) const { return offset + scale * p; }
};

Canvas* CanvasOf(const Object& o) {
  return o.Get<Canvas>();
}

Rect Normalized(Vec2 a, Vec2 b) {
  const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

// Walks up to the nearest canvas, then back down: each level with a rect
// transform places its rect inside its parent's rect and scales it (and its
// children) about its pivot; objects without one pass the parent's rect on.
// Under a world-space canvas the result is in canvas units on a page the size
// of the canvas's own rect (the default reference size when it has none),
// y down like the screen; the renderer places the page in the world.
Rect RectTransform::screenRect() const {
  std::vector<const Object*> chain;
  const Canvas* canvas = nullptr;
  for (const Object* o = &object(); o; o = o->parent()) {
    if ((canvas = CanvasOf(*o))) break;
    chain.push_back(o);
  }
  Canvas fallback;  // no canvas above: the default reference resolution
  const Screen& screen = world().screen();
  const float scale = canvas ? canvas->scaleFactor()
                             : std::min(screen.width / fallback.referenceResolution.x,
                                        screen.height / fallback.referenceResolution.y);
  Vec2 page = fallback.referenceResolution;
  if (canvas && canvas->worldSpace)
    if (const RectTransform* own = canvas->object().Get<RectTransform>()) page = own->sizeDelta;
  const float sw = canvas && canvas->worldSpace ? page.x : float(screen.width);
  const float sh = canvas && canvas->worldSpace ? page.y : float(screen.height);

  Rect local{0.f, 0.f, sw / scale, sh / scale};
  UIMap map;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Object& o = **it;
    const RectTransform* rt = o.Get<RectTransform>();
    if (!rt) continue;
    local = rt->localRect(local);
    const Vec2 pivotAt{local.x + rt->pivot.x * local.w, local.y + rt->pivot.y * local.h};
    const Vec2 s{o.transform().localScale()};
    map.offset += map.scale * pivotAt * (Vec2(1.f) - s);
    map.scale *= s;
  }
  const Rect ref =
      Normalized(map.Apply({local.x, local.y}), map.Apply({local.x + local.w, local.y + local.h}));
  // Reference units (y up) to screen pixels (origin top-left).
  return {ref.x * scale, sh - (ref.y + ref.h) * scale, ref.w * scale, ref.h * scale};
}

// ---------------------------------------------------------------- graphics

void Graphic::Declare(Fields& f) {
  Component::Declare(f);
  f("color", color);
  f("raycastTarget", raycastTarget);
}

// Two triangles over the screen rect, in screen pixels; uv (0, 0) is the
// lower-left corner and (1, 1) the upper-right, as the rect's y axis points up.
void Graphic::Populate(std::vector<UIVertex>& out) const {
  const RectTransform* rt = object().Get<RectTransform>();
  if (!rt) return;
  const Rect r = rt->screenRect();
  const UIVertex tl{{r.x, r.y, 0.f}, color, {0.f, 1.f}};
  const UIVertex tr{{r.x + r.w, r.y, 0.f}, color, {1.f, 1.f}};
  const UIVertex br{{r.x + r.w, r.y + r.h, 0.f}, color, {1.f, 0.f}};
  const UIVertex bl{{r.x, r.y + r.h, 0.f}, color, {0.f, 0.f}};
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

std::vector<UIVertex> Graphic::BuildMesh() const {
  std::vector<UIVertex> triangles;
  Populate(triangles);
  for (const auto& c : object().components()) {
    auto* modifier = dynamic_cast<MeshModifier*>(c.get());
    if (modifier && modifier->enabled()) modifier->ModifyMesh(triangles);
  }
  return triangles;
}

void Image::Declare(Fields& f) {
  Graphic::Declare(f);
  f("sprite", sprite);
}

void Text::Declare(Fields& f) {
  Graphic::Declare(f);
  f("text", text);
  f("fontSize", fontSize);
  f("align", align);
  f("bold", bold);
}

// ---------------------------------------------------------------- buttons

void Button::Declare(Fields& f) {
  Component::Declare(f);
  f("interactable", interactable);
}

void Button::Click() {
  // A listener may add or remove listeners (or destroy the panel): run a copy.
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& fn : listeners) fn();
}

namespace {

// A button that can take the pointer now: enabled and interactable, on an
// object active in the scene, with a rect and an enabled raycast-target graphic.
bool Usable(const Button& b) {
  if (!b.enabled() || !b.interactable) return false;
  const Object& o = b.object();
  if (!o.activeInHierarchy() || !o.Get<RectTransform>()) return false;
  for (const auto& c : o.components()) {
    auto* g = dynamic_cast<const Graphic*>(c.get());
    if (g && g->enabled() && g->raycastTarget) return true;
  }
  return false;
}

struct Hit {
  Button* button = nullptr;
  int sortOrder = 0;
};

// Depth-first pre-order, the drawing order: later hits are drawn above earlier
// ones at the same sort order. World-space and disabled canvases take no pointer.
void CollectHits(Object& o, int sortOrder, Vec2 p, Hit& best) {
  if (!o.activeSelf()) return;
  if (const Canvas* canvas = CanvasOf(o)) {
    if (canvas->worldSpace || !canvas->enabled()) return;  // not drawn: takes no pointer
    sortOrder = canvas->sortOrder;
  }
  Button* b = o.Get<Button>();
  if (b && Usable(*b) && o.Get<RectTransform>()->screenRect().Contains(p) &&
      (!best.button || sortOrder >= best.sortOrder))
    best = {b, sortOrder};
  for (Object* child : o.children()) CollectHits(*child, sortOrder, p, best);
}

void CollectUsable(Object& o, std::vector<Button*>& out) {
  if (!o.activeSelf()) return;
  if (const Canvas* canvas = CanvasOf(o); canvas && (canvas->worldSpace || !canvas->enabled())) return;
  if (Button* b = o.Get<Button>(); b && Usable(*b)) out.push_back(b);
  for (Object* child : o.children()) CollectUsable(*child, out);
}

}  // namespace

std::vector<Button*> UsableButtons(World& world) {
  std::vector<Button*> out;
  for (Object* root : world.roots()) CollectUsable(*root, out);
  return out;
}

Button* ButtonAt(World& world, Vec2 screenPoint) {
  Hit best;
  for (Object* root : world.roots()) CollectHits(*root, 0, screenPoint, best);
  return best.button;
}

// Press picks the button under the pointer; the release clicks it only when
// it lands on that same button, still usable. A tap (both in one frame) is
// handled by the same two steps in order. A cancelled pointer clicks nothing.
void UIInput::OnFrame() {
  Input& input = world().input();
  const Vec2 p = input.pointerPosition();
  if (input.pointerPressed()) {
    Button* b = ButtonAt(world(), p);
    pressed_ = b ? ObjRef(b->object()) : ObjRef();
  }
  if (!input.pointerReleased()) return;
  Button* clicked = nullptr;
  if (Object* pressedObject = pressed_.get(); pressedObject && !input.pointerCancelled()) {
    Button* under = ButtonAt(world(), p);
    if (under && &under->object() == pressedObject) clicked = under;
  }
  pressed_ = ObjRef();
  if (clicked) clicked->Click();
}

}  // namespace tare
