#pragma once
// A ghost hand that shows a drag: it appears on object A, presses, carries an
// imagined touch to object B, lets go and fades, and loops gently until told
// to hide, when it fades out. A and B are scene objects (props, the scale) or
// screen UI elements; the hand follows their screen points as they move.
//
// Content: a screen-space UI element whose pivot is the fingertip, drawn by
// two children with raycast targets off (so it never takes a touch): the
// `hand` image (sprite "hand") over a `ring` that marks the press and the
// release.

#include "engine/ui/UI.h"

namespace tare {

class GhostHand : public Component {
  TARE_COMPONENT(GhostHand)
  Ref<Image> hand;
  Ref<Image> ring;           // shown as the finger presses and lets go
  float alpha = 0.92f;       // at its most visible
  float moveSeconds = 1.0f;  // from A to B
  float restSeconds = 0.6f;  // hidden between two loops
  // A and B glow in turn as the hand takes and brings (drawn only).
  Color glow{1.f, 0.86f, 0.45f, 0.5f};

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  void OnLateFrame() override;
  // Loops the drag from `from` to `to` until Hide (a new Show restarts it).
  void Show(ObjRef from, ObjRef to);
  // Fades out; nothing pops.
  void Hide();
  bool showing() const { return _showing; }
  ObjRef from() const { return _from; }
  ObjRef to() const { return _to; }
  // The seconds of one loop.
  float loopSeconds() const;

 private:
  struct Pose {
    float along = 0.f;  // 0 at A, 1 at B
    float alpha = 0.f;  // of the hand, 0..1
    float size = 1.f;   // pressed below 1
    float ring = 0.f;   // the ring's opacity
    float glowFrom = 0.f, glowTo = 0.f;
  };
  Pose PoseAt(float t) const;
  void Place(Vec2 screenPoint, const Pose& pose);
  void Glow(const ObjRef& o, float level) const;
  ObjRef _from, _to;
  bool _showing = false;
  float _t = 0.f;
  float _visible = 0.f;  // fades the whole hand in and out
  bool _glowing = false;
  Vec2 _last{0.f};
};

}  // namespace tare
