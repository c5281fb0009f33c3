#pragma once
// The working motion shared by the knife and the iron on the knife stone and
// by the file on the plank: the tool is made a child of the work piece, jumps
// to a fixed local pose, plays its working cue and strokes along one local
// axis, 4 plays of 0.25 s yo-yo (there, back, there, back: 1 s, ending where
// it started). The completion callback then runs the tool's outcome.

#include <functional>

#include "engine/tween/Tween.h"
#include "game/play/Prop.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare::work {

inline constexpr float kStrokeSeconds = 0.25f;
inline constexpr int kStrokePlays = 4;

// Where the tool sits on the work piece and how it strokes: local position,
// local Euler angles, the local axis (0 = X, 2 = Z) and the far end of the
// stroke on that axis.
struct Stroke {
  Vec3 position;
  Vec3 euler;
  int axis;
  float to;
};

// The tool stays a child of the work piece afterwards; its own PutDown puts
// back only the world pose. `done` runs in the tween's completion; the tween
// belongs to the tool's object, so it is dropped (and `done` never runs) if
// that object is destroyed first.
inline void Work(Prop& tool, Object& piece, const Stroke& stroke, const char* cue, std::function<void()> done) {
  Transform& t = tool.object().transform();
  tool.object().SetParent(&piece, true);
  t.SetLocalPosition(stroke.position);
  t.SetLocalEulerAngles(stroke.euler);
  cue::Play(tool.world(), cue);
  const int axis = stroke.axis;
  tool.world()
      .tweens()
      .Float(
          ObjRef(tool.object()), [&t, axis] { return t.localPosition()[axis]; },
          [&t, axis](float v) {
            Vec3 p = t.localPosition();
            p[axis] = v;
            t.SetLocalPosition(p);
          },
          stroke.to, kStrokeSeconds)
      .SetEase(Ease::Linear)
      .SetLoops(kStrokePlays, LoopType::Yoyo)
      .OnComplete(std::move(done));
}

}  // namespace tare::work
