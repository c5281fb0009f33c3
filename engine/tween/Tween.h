#pragma once
// The tweening module: one value animated through a getter and a setter.
//
// Timing (frame phase 6): a new tween first advances on the frame after it was
// created; its start value is read at its first advance after its delay; its
// completion runs in the frame in which delay + duration * loops is reached
// (1e-6 tolerance); a zero-length tween completes at the next tween update.
// Integer tweens round to the nearest whole number. A tween whose target
// object was destroyed is dropped silently (its setter is never called again).
// Tweens keep running while their target is hidden.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Scene.h"

namespace tare {

class RectTransform;
class Graphic;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, InOutSine, OutBack };
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float ApplyEase(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  Tween& SetEase(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& SetDelay(float seconds) {
    delay_ = seconds;
    return *this;
  }
  // loops: number of plays (1 = once), or -1 for endless.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
    loops_ = loops;
    loopType_ = type;
    return *this;
  }
  Tween& OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }
  Tween& SetUnscaled(bool unscaled = true) {
    unscaled_ = unscaled;
    return *this;
  }
  uint64_t id() const { return id_; }

 private:
  friend class Tweens;
  uint64_t id_ = 0;
  ObjRef target_;
  float duration_ = 0.f;
  float delay_ = 0.f;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = kDefaultEase;
  bool unscaled_ = false;
  bool started_ = false;  // start value read
  bool fresh_ = true;     // created this frame: skip the current update
  bool killed_ = false;
  uint64_t createdFrame_ = 0;  // the target world's frame count at creation
  uint64_t createdPass_ = 0;   // update passes finished before creation
  double elapsed_ = 0.0;
  std::function<void()> onComplete_;
  // Reads the start value, then applies progress p in [0,1] between start and end.
  std::function<void()> capture_;
  std::function<void(float)> apply_;
};

class Tweens {
 public:
  Tweens();
  ~Tweens();

  // Generic: float, int (rounded), Vec2, Vec3, Color, Quat (shortest path).
  Tween& Float(ObjRef target, std::function<float()> get, std::function<void(float)> set, float end,
               float duration);
  Tween& Int(ObjRef target, std::function<int32_t()> get, std::function<void(int32_t)> set, int32_t end,
             float duration);
  Tween& Vector(ObjRef target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                float duration);
  Tween& Vector2(ObjRef target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                 float duration);
  Tween& Rotation(ObjRef target, std::function<Quat()> get, std::function<void(Quat)> set, Quat end,
                  float duration);

  // Transform shortcuts (target = the transform's object).
  Tween& Move(Transform& t, Vec3 worldEnd, float duration);
  Tween& MoveLocal(Transform& t, Vec3 localEnd, float duration);
  Tween& MoveX(Transform& t, float worldEnd, float duration);
  Tween& MoveY(Transform& t, float worldEnd, float duration);
  Tween& MoveZ(Transform& t, float worldEnd, float duration);
  Tween& MoveLocalY(Transform& t, float localEnd, float duration);
  Tween& Rotate(Transform& t, Quat worldEnd, float duration);
  Tween& RotateEuler(Transform& t, Vec3 worldEulerEnd, float duration);
  Tween& RotateLocal(Transform& t, Quat localEnd, float duration);
  Tween& RotateLocalEuler(Transform& t, Vec3 localEulerEnd, float duration);
  Tween& Scale(Transform& t, Vec3 end, float duration);
  Tween& Scale(Transform& t, float uniformEnd, float duration);
  // UI shortcuts.
  Tween& AnchorPos(RectTransform& r, Vec2 end, float duration);
  Tween& AnchorPosY(RectTransform& r, float end, float duration);
  Tween& Alpha(Graphic& g, float end, float duration);

  // Removes every tween of the target; with complete, each jumps to its end
  // value first (its completion callback does not run).
  void Kill(ObjRef target, bool complete = false);
  void Kill(uint64_t tweenId);
  bool IsTweening(ObjRef target) const;
  size_t size() const { return tweens_.size(); }
  // Time until the next tween with a live target completes (endless tweens
  // never do): infinity when none will. For stepping from event to event.
  double NextCompletion() const;
  // Real seconds until a tween may next change what is on screen: 0 while
  // one moves an object that is shown (or was just made); else until the
  // earliest delay runs out or a tween of a hidden object completes (its
  // callback may show something); infinity when neither can happen.
  double SecondsUntilDue(float timeScale) const;

  // Phase 6: advance every tween by this frame's time.
  void Update(float dt, float unscaledDt);

 private:
  Tween& Add(ObjRef target, float duration, std::function<void()> capture, std::function<void(float)> apply);
  bool IsFresh(const Tween& t, const Object& target) const;
  void Advance(Tween& t, float dt);
  void Compact();
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<std::unique_ptr<Tween>> pending_;  // created during Update, appended after the pass
  uint64_t nextId_ = 1;
  uint64_t passes_ = 0;  // finished update passes
  bool updating_ = false;
};

}  // namespace tare
