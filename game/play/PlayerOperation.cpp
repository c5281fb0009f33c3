#include "game/play/PlayerOperation.h"

#include <cmath>

#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/play/Rules.h"

namespace tare {

namespace {

// Below this the camera's forward axis is taken as horizontal: projecting
// along it onto the drag plane is undefined.
constexpr float kMinForwardY = 1e-6f;

}  // namespace

void PlayerOperation::Declare(Fields& f) {
  Component::Declare(f);
  f("moveSpeed", moveSpeed);
  f("moveHeight", moveHeight);
}

// A press made before the level was set up again picked a prop that is gone:
// its release drops nothing, so it must not hold the tap-to-start overlay
// back from releasing play.
void PlayerOperation::Init() {
  _mCamera = GameManager::Instance(world())->mCamera;
  _moves = 0;
  _dragCounted = false;
  _pickedThisPress = false;
}

void PlayerOperation::CountMove() {
  if (_dragCounted) return;
  _dragCounted = true;
  ++_moves;
}

// Picking, dragging and releasing happen only in Start. A prop whose
// interaction is running is not touched at all. The scale and the contact
// protocol end a drag by clearing `prop`, so the later release does nothing.
void PlayerOperation::OnFrame() {
  const Input& input = world().input();
  if (input.pointerPressed()) _pickedThisPress = false;  // whatever the state
  if (!GameState::Of(world()).IsStateStart()) return;
  if (prop && !prop->isCanMove) return;

  if (input.pointerPressed()) {
    prop = GetObject();
    _pickedThisPress = static_cast<bool>(prop);
    if (!prop) return;
    _dragCounted = false;
    // Off the scale first: its slot frees and the total is recounted before
    // the prop moves.
    if (prop->isOnScale) {
      CountMove();
      prop->TakeAway();
    }
    _offset = prop->object().transform().position() - GetPos();
  }

  if (input.pointerHeld()) {
    if (!prop) return;
    Drag();
  }

  if (input.pointerReleased() && prop) {
    if (!prop->isOnScale) prop->PutDown();
    prop = nullptr;
  }
}

// The nearest volume on the props' layer under the finger; a hit object
// without a Prop picks nothing (no further volume is tried).
Prop* PlayerOperation::GetObject() const {
  return PropUnder(world(), camera(), world().input().pointerPosition());
}

Prop* PlayerOperation::PropUnder(World& world, const Camera* cam, Vec2 pointer) {
  if (!cam) return nullptr;
  const Ray ray = cam->ScreenPointToRay(pointer);
  const auto hit = world.physics().Raycast(ray, rules::kPickDistance, rules::kPickMask);
  if (!hit || !hit->collider) return nullptr;
  return hit->collider->object().Get<Prop>();
}

const Camera* PlayerOperation::camera() const {
  return _mCamera ? _mCamera.get() : MainCamera(world());
}

void PlayerOperation::Drag() {
  prop->object().transform().SetPosition(GetPos() + _offset);
}

Vec3 PlayerOperation::GetPos() const {
  return DragPoint(camera(), world().input().pointerPosition(), prop->object().transform().position(),
                   moveHeight);
}

// Slid along the camera's forward axis, not along the pointer ray. A
// horizontal camera cannot slide onto the plane: the point is then dropped
// straight onto it, which keeps the drag finite.
Vec3 PlayerOperation::DragPoint(const Camera* cam, Vec2 pointer, Vec3 p, float moveHeight) {
  if (!cam) return Vec3(p.x, moveHeight, p.z);
  const Transform& ct = cam->object().transform();
  const float d = glm::length(ct.position() - p);
  const Vec3 w = cam->ScreenToWorldPoint(Vec3(pointer, d));
  const Vec3 f = ct.forward();
  if (std::fabs(f.y) < kMinForwardY) return Vec3(w.x, moveHeight, w.z);
  const float a = (moveHeight - w.y) / f.y;
  return w + a * f;
}

}  // namespace tare
