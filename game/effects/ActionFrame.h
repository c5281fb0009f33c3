#pragma once
// The action framed, as drawn. While an interaction runs (from the contact
// that starts it until the held prop may move again), the weight badges that
// would cover it step aside, just clear of the two props' drawn rectangle,
// and come back when it ends; the camera leans in on the action a little and
// eases back after, on top of the outcome's own zoom (OutcomeJuice adds
// `CameraLean`). Only presentations change: the badges' drawn offset and the
// camera's, never a pose the game or the driver sees.

#include <utility>
#include <vector>

#include "engine/render/Render.h"
#include "game/effects/DrawnBounds.h"

namespace tare {

class ActionFrame : public Component {
  TARE_COMPONENT(ActionFrame)
  float leanShare = 0.1f;         // of the way from the camera to the action's centre
  float leanInSeconds = 0.5f;     // eased in once the interaction starts
  float leanOutSeconds = 0.5f;    // and back once it ends
  float asideSeconds = 0.2f;      // a badge's way aside and back
  float asideGap = 0.012f;        // between a badge and the action, of the screen's width
  std::vector<ObjRef> keepClear;  // screen UI a badge never steps under (the play view's buttons)

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;

  // The camera's drawn offset towards the action now (zero when none).
  Vec3 CameraLean() const;
  // Whether an interaction is being framed, and its props' rectangle on screen.
  bool framing() const { return _running; }
  const present::ScreenBox& actionBox() const { return _box; }

 private:
  struct Aside {
    ObjRef badge;
    Vec3 offset{0.f};
  };
  void Follow();
  bool MeasureAction();
  void PlaceBadges();
  Vec3 ToWorld(const Camera& camera, const Object& badge, Vec2 shift) const;
  void MoveBadges(float dt);
  Aside* Find(const Object& badge);

  uint64_t _seen = 0;
  ObjRef _held, _partner;
  bool _running = false;
  float _lean = 0.f;  // 0..1
  Vec3 _center{0.f};  // the action's middle, world space
  present::ScreenBox _box;
  std::vector<Aside> _asides;
  std::vector<std::pair<const Object*, Vec3>> _targets;  // this frame's places aside
  present::MeshBoundsCache _bounds;
};

}  // namespace tare
