/*
 * Works out where world boxes, canvas pages and UI elements land on the play view's screen, in
 * pixels. A View saves the camera and screen when built, Set moves both to one aspect class, the
 * projections then read that camera, and the destructor puts the saved values back. A caller
 * checks usable() first, since Set and the projections dereference the camera, and calls Set
 * before margin() or aspect(), which read the aspect it stores.
 */
#include "tools/checker/ViewGeometry.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "game/core/GameManager.h"
#include "game/effects/BigScenery.h"
#include "game/effects/DrawnBounds.h"
#include "game/play/CanvasWeight.h"
#include "game/play/Prop.h"

namespace tare::framing {

namespace {

constexpr float kMarginShare = 0.04f;
constexpr size_t kPlayView = 1;  // BigScenery's views: menu, play

void Grow(Vec3 p, Vec3* lo, Vec3* hi) {
  *lo = glm::min(*lo, p);
  *hi = glm::max(*hi, p);
}

// Walks up from the object to the root, whose own flag counts too; parents above the root are not
// looked at. If the root is never met, the walk ends at the top and the flags passed on the way
// decide.
bool ShownWithin(const Object& o, const Object& root) {
  for (const Object* p = &o; p; p = p->parent()) {
    if (!p->activeSelf()) return false;
    if (p == &root) return true;
  }
  return true;
}

}  // namespace

const std::vector<Aspect>& Aspects() {
  static const std::vector<Aspect> aspects = {{"4:3", 1080, 1440, 768},
                                              {"16:9", 1080, 1920, 360},
                                              {"2:1", 1080, 2160, 360},
                                              {"19.5:9", 1080, 2340, 360},
                                              {"20:9", 1080, 2400, 360}};
  return aspects;
}

View::View(World& world) : world_(world) {
  GameManager* gm = GameManager::Instance(world).get();
  camera_ = gm ? gm->mCamera.get() : nullptr;
  if (!camera_) return;
  savedScreen_ = world.screen();
  Transform& t = camera_->object().transform();
  savedPos_ = t.position();
  savedRot_ = t.rotation();
  savedFov_ = camera_->fieldOfView;
  playPos_ = savedPos_;
  playRot_ = t.eulerAngles();
  // Both lists must reach the play entry; otherwise the pose the camera had at construction serves
  // as the play pose.
  if (const BigScenery* scenery = gm->bigScenery.get();
      scenery && scenery->cameraPos.size() > kPlayView && scenery->cameraRotate.size() > kPlayView) {
    playPos_ = scenery->cameraPos[kPlayView];
    playRot_ = scenery->cameraRotate[kPlayView];
  }
}

View::~View() {
  if (!camera_) return;
  world_.screen() = savedScreen_;
  camera_->object().transform().SetPosition(savedPos_);
  camera_->object().transform().SetRotation(savedRot_);
  camera_->fieldOfView = savedFov_;
}

void View::Set(const Aspect& aspect) {
  // Only the address is kept, so the aspect must outlive its use here; the entries of Aspects()
  // are static and do.
  aspect_ = &aspect;
  // The new size has to be in place before ScreenResized below, which adapts the game to it.
  world_.screen() = Screen{aspect.width, aspect.height};
  camera_->object().transform().SetPosition(playPos_);
  camera_->object().transform().SetEulerAngles(playRot_);
  GameManager::Instance(world_)->ScreenResized();
}

float View::margin() const {
  // At a width of 1080 this gives 43.2 pixels.
  return kMarginShare * float(aspect_->width);
}

std::optional<Box> View::Project(Vec3 lo, Vec3 hi) const {
  Vec3 corners[8];
  // The bits of i pick the corner: i = 5 (binary 101) takes hi.x, lo.y and hi.z.
  for (int i = 0; i < 8; ++i)
    corners[i] = Vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  // Starts inside out, so the first corner sets all four edges.
  Box b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Vec3& c : corners) {
    const Vec3 s = camera_->WorldToScreenPoint(c);
    // One corner at or before the near plane voids the whole box, as its projected position could
    // not bound the rest.
    if (s.z <= camera_->nearClip) return std::nullopt;
    b.x0 = std::min(b.x0, s.x), b.y0 = std::min(b.y0, s.y);
    b.x1 = std::max(b.x1, s.x), b.y1 = std::max(b.y1, s.y);
  }
  return b;
}

std::optional<Box> View::ProjectQuad(const Vec3 corners[4]) const {
  Vec3 lo = corners[0], hi = corners[0];
  for (int i = 1; i < 4; ++i) Grow(corners[i], &lo, &hi);
  Box b{1e30f, 1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 4; ++i) {
    const Vec3 s = camera_->WorldToScreenPoint(corners[i]);
    if (s.z <= camera_->nearClip) return std::nullopt;
    b.x0 = std::min(b.x0, s.x), b.y0 = std::min(b.y0, s.y);
    b.x1 = std::max(b.x1, s.x), b.y1 = std::max(b.y1, s.y);
  }
  return b;
}

Vec2 View::PixelsPerUnit(Vec3 p) const {
  const Vec3 s = camera_->WorldToScreenPoint(p);
  const Vec3 sx = camera_->WorldToScreenPoint(p + Vec3(1, 0, 0));
  const Vec3 sz = camera_->WorldToScreenPoint(p + Vec3(0, 0, 1));
  // The floor keeps both scales above zero, so they can serve as divisors even where a step does
  // not move the point on screen.
  return Vec2(std::max(1e-3f, std::abs(sx.x - s.x)), std::max(1e-3f, std::abs(sz.y - s.y)));
}

bool DrawnBounds(Object& prop, Vec3* lo, Vec3* hi) {
  return present::DrawnBounds(prop, lo, hi);
}

// The page is the canvas's own rect centred on its pivot at the object, y
// down, in world units per canvas unit: the renderer's placement.
bool CanvasCorners(const Object& canvasObject, Vec3 out[4]) {
  const Canvas* canvas = canvasObject.Get<Canvas>();
  if (!canvas || !canvas->worldSpace) return false;
  // A RectTransform on the canvas object overrides both the reference resolution and the centred
  // pivot.
  Vec2 page = canvas->referenceResolution, pivot{0.5f};
  if (const RectTransform* own = canvasObject.Get<RectTransform>()) page = own->sizeDelta, pivot = own->pivot;
  const float upp = canvas->worldUnitsPerPixel;
  // Applied right to left: the pivot moves to the origin, units shrink to world size with y
  // flipped, then the object's pose applies. The pivot's y counts from the bottom and the page's
  // from the top, hence 1 - pivot.y. A 200 by 100 page with a centred pivot at 0.01 units per
  // pixel puts its corner (0, 0) at (-1, 0.5) before the pose.
  const Mat4 m = canvasObject.transform().localToWorld() * glm::scale(Mat4(1.f), Vec3(upp, -upp, 1.f)) *
                 glm::translate(Mat4(1.f), Vec3(-pivot.x * page.x, -(1.f - pivot.y) * page.y, 0.f));
  // Row by row, not around the edge: top left, top right, bottom left, bottom right.
  const Vec2 at[4] = {{0, 0}, {page.x, 0}, {0, page.y}, {page.x, page.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(at[i].x, at[i].y, 0.f, 1.f));
  return true;
}

Object* LabelOf(Object& prop) {
  const Prop* p = prop.Get<Prop>();
  CanvasWeight* badge = p ? p->canvasWeight.get() : nullptr;
  // An inactive prop yields no label either, because the walk includes the prop's own flag.
  if (!badge || !ShownWithin(badge->object(), prop)) return nullptr;
  return &badge->object();
}

Box UiBox(const RectTransform& rt) {
  const Rect r = rt.screenRect();
  return Box{r.x, r.y, r.x + r.w, r.y + r.h};
}

}  // namespace tare::framing
