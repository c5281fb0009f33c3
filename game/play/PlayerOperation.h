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

 private:
  Prop* GetObject() const;
  void Drag();
  Vec3 GetPos() const;
  Ref<Camera> _mCamera;
  Vec3 _offset{0.f};
  bool _pickedThisPress = false;
};

}  // namespace tare
