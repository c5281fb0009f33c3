#pragma once
// One-finger input: a press picks the prop under the finger (ray cast, layer
// 6), the held prop follows the finger in a horizontal plane at its picked
// height, and a release puts it back unless the scale or an interaction took
// it over.

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class PlayerOperation : public Component {
  TARE_COMPONENT(PlayerOperation)
  Ref<Prop> prop;
  float moveSpeed = 0.f;
  float moveHeight = 0.f;

  void Declare(Fields& f) override;
  void Init();
  void OnFrame() override;
  // The last press picked a prop (so its release is a drop, not a tap on
  // whatever user interface lies under the finger).
  bool pickedThisPress() const { return _pickedThisPress; }
  // Moves made in this level (see CountMove); reset by Init.
  int32_t moves() const { return _moves; }
  // A move is a drag that takes a prop off the scale, or that ends in a
  // contact with the scale or with a partner that starts an interaction; a
  // drag that does several of these is still one move, and a drag released
  // without any contact is none. The scale and the contact protocol report
  // the ends; taking a prop off is seen here.
  void CountMove();
  // The drag's world point for the finger at `pointer` (screen pixels) while
  // the held prop stands at `propPos`: the finger's point at the prop's
  // distance from the camera, slid along the camera's forward axis onto the
  // plane y = `moveHeight`. The held prop keeps its offset from this point
  // from the press on. The content checker walks drags by the same rule.
  static Vec3 DragPoint(const Camera* camera, Vec2 pointer, Vec3 propPos, float moveHeight);
  // The prop a press at `pointer` (screen pixels) picks through `camera`:
  // the nearest volume on the props' layer under it, when it carries a prop.
  static Prop* PropUnder(World& world, const Camera* camera, Vec2 pointer);
  // The camera the drag input picks through.
  const Camera* camera() const;

 private:
  Prop* GetObject() const;
  void Drag();
  Vec3 GetPos() const;
  Ref<Camera> _mCamera;
  Vec3 _offset{0.f};
  bool _pickedThisPress = false;
  int32_t _moves = 0;
  bool _dragCounted = false;  // the drag in progress was already counted
};

}  // namespace tare
