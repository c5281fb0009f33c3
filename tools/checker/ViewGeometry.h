#pragma once
// Where things land on screen in the play view, for the framing rules: the
// aspect classes, the camera set to each, and screen rectangles of props
// (their drawn meshes), weight labels, world canvases and UI elements.

#include <optional>
#include <string>
#include <vector>

#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace tare::framing {

struct Aspect {
  const char* name;
  int width, height;  // pixels; the rules measure against the width
  int cssWidth;       // CSS pixels across a screen of that shape (phone, or tablet at 4:3)
};

const std::vector<Aspect>& Aspects();

// Screen pixels, origin top-left.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool Overlaps(const Box& o, float slack = 0.f) const {
    return x0 < o.x1 - slack && o.x0 < x1 - slack && y0 < o.y1 - slack && o.y0 < y1 - slack;
  }
};

// Puts the game's camera in the play view at one aspect class (screen size
// and field of view as the game manager chooses them) and restores the
// camera and screen when it goes.
class View {
 public:
  explicit View(World& world);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  bool usable() const { return camera_ != nullptr; }
  void Set(const Aspect& aspect);
  const Aspect& aspect() const { return *aspect_; }
  Camera& camera() const { return *camera_; }
  World& world() const { return world_; }
  float margin() const;  // 4 % of the width
  // The projected rect of a world box; empty where a corner lies behind the camera.
  std::optional<Box> Project(Vec3 lo, Vec3 hi) const;
  std::optional<Box> ProjectQuad(const Vec3 corners[4]) const;
  // Screen pixels per world unit at `p` along world x and along world z.
  Vec2 PixelsPerUnit(Vec3 p) const;

 private:
  World& world_;
  Camera* camera_ = nullptr;
  Vec3 playPos_{0.f}, playRot_{0.f};
  Screen savedScreen_;
  Vec3 savedPos_{0.f};
  Quat savedRot_{1.f, 0.f, 0.f, 0.f};
  float savedFov_ = 0.f;
  const Aspect* aspect_ = nullptr;
};

// The world bounds of what a prop draws: its meshes, not those of props
// below it, of its label or of hidden parts. False when it draws nothing.
bool DrawnBounds(Object& prop, Vec3* lo, Vec3* hi);
// The four world corners of a world-space canvas's page.
bool CanvasCorners(const Object& canvasObject, Vec3 out[4]);
// A prop's weight label (its badge canvas), when it is shown.
Object* LabelOf(Object& prop);
// The screen rect of a screen-space UI element.
Box UiBox(const RectTransform& rt);

}  // namespace tare::framing
