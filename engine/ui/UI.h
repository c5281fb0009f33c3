#pragma once
// The user interface: a screen canvas with reference resolution 1080 x 1920
// scaled to the screen (scale = min(width / 1080, height / 1920)), rect
// transforms with anchors, pivot, anchored position and size; images, text
// and buttons. A click is a release inside the button that was pressed inside
// it. World-space canvases carry the weight badges.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace tare {

class Canvas : public Component {
  TARE_COMPONENT(Canvas)
  bool worldSpace = false;
  Vec2 referenceResolution{1080.f, 1920.f};
  float worldUnitsPerPixel = 0.01f;  // world-space canvases
  int sortOrder = 0;

  void Declare(Fields& f) override;
  float scaleFactor() const;  // screen pixels per reference unit
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // screen pixels, origin top-left
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class RectTransform : public Component {
  TARE_COMPONENT(RectTransform)
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.f};  // reference units, y up
  Vec2 sizeDelta{100.f};

  void Declare(Fields& f) override;
  // The rect in the parent's space (reference units, y up, origin at the
  // parent's pivot-independent lower-left corner).
  Rect localRect(const Rect& parentRect) const;
  // On screen: pixels, origin top-left, with the object's scale applied.
  Rect screenRect() const;
};

struct UIVertex {
  Vec3 position{0.f};
  Color color{1.f};
  Vec2 uv{0.f};
};

class Graphic;
// A component that rewrites a graphic's vertices (a triangle stream) each time
// the graphic rebuilds its mesh.
class MeshModifier : public Component {
 public:
  virtual void ModifyMesh(std::vector<UIVertex>& triangles) = 0;
};

class Graphic : public Component {
 public:
  Color color{1.f};
  bool raycastTarget = true;
  void Declare(Fields& f) override;
  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  // Builds the triangle stream (base shape, then every modifier on the object).
  std::vector<UIVertex> BuildMesh() const;
  virtual void Populate(std::vector<UIVertex>& out) const;
};

class Image : public Graphic {
  TARE_COMPONENT(Image)
  std::string sprite;  // procedural sprite name (see docs/architecture.md)
  void Declare(Fields& f) override;
};

class Text : public Graphic {
  TARE_COMPONENT(Text)
  std::string text;
  float fontSize = 48.f;
  std::string align = "center";  // "left", "center", "right"
  bool bold = false;
  void Declare(Fields& f) override;
};

class Button : public Component {
  TARE_COMPONENT(Button)
  bool interactable = true;
  void Declare(Fields& f) override;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Click();  // runs the listeners, as a real click does

 private:
  std::vector<std::function<void()>> listeners_;
};

// Routes the pointer to buttons (frame phase 3, before other per-frame steps
// see the snapshot): a press picks the topmost active button under the
// pointer; a release over the same button clicks it. Clicks are delivered
// after the routing pass.
class UIInput : public Component {
  TARE_COMPONENT(UIInput)
  void OnFrame() override;

 private:
  ObjRef pressed_;
};

// Topmost active button whose rect holds the point, or null.
Button* ButtonAt(World& world, Vec2 screenPoint);
// Every button that can take the pointer now (on a shown screen canvas,
// enabled, interactable, with a rect and a raycast target), in drawing
// tree order: the buttons a keyboard and a screen reader can reach.
std::vector<Button*> UsableButtons(World& world);

}  // namespace tare
