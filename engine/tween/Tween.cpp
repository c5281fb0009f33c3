#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/UI.h"

namespace tare {

namespace {

// Boundaries (end of delay, end of a loop, completion) count as reached when
// the accumulated time is within this of them: float steps summed in double
// land a hair short of exact multiples.
constexpr double kTimeTolerance = 1e-6;
constexpr float kTweenPi = 3.14159265f;

// The start value is read at the first advance past the delay; until then
// `start` is unused.
template <class T>
struct Track {
  std::function<T()> get;
  std::function<void(T)> set;
  T start{};
  T end{};
};

// Builds the capture/apply pair of a tween from a getter, a setter and a mix
// function. Mix must return `a` exactly at p == 0 and `b` exactly at p == 1, so
// completion lands on the exact final value.
template <class T, class Mix>
std::pair<std::function<void()>, std::function<void(float)>> Bind(std::function<T()> get,
                                                                  std::function<void(T)> set, T end,
                                                                  Mix mix) {
  auto track = std::make_shared<Track<T>>(Track<T>{std::move(get), std::move(set), T{}, end});
  return {[track] { track->start = track->get(); },
          [track, mix](float p) { track->set(mix(track->start, track->end, p)); }};
}

template <class T>
T Lerp(T a, T b, float p) {
  return a * (1.f - p) + b * p;
}

int32_t LerpRounded(int32_t a, int32_t b, float p) {
  const double v = static_cast<double>(a) * (1.0 - p) + static_cast<double>(b) * p;
  return static_cast<int32_t>(std::lround(v));
}

// Shortest-path slerp; the exact ends at 0 and 1 (slerp may return -b there,
// the same rotation with other components).
Quat SlerpShortest(Quat a, Quat b, float p) {
  if (p == 0.f) return a;
  if (p == 1.f) return b;
  return glm::normalize(glm::slerp(a, b, p));
}

}  // namespace

float ApplyEase(Ease ease, float t) {
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return t * (2.f - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::OutCubic: {
      const float u = 1.f - t;
      return 1.f - u * u * u;
    }
    case Ease::InOutSine:
      return 0.5f * (1.f - std::cos(kTweenPi * t));
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.f;
      const float u = t - 1.f;
      return 1.f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

// ---------------------------------------------------------------- creation

Tween& Tweens::Add(ObjRef target, float duration, std::function<void()> capture,
                   std::function<void(float)> apply) {
  auto t = std::make_unique<Tween>();
  t->id_ = nextId_++;
  t->target_ = target;
  t->duration_ = std::max(0.f, duration);
  t->capture_ = std::move(capture);
  t->apply_ = std::move(apply);
  // A tween without a live target is dropped at the next update; its frame
  // does not matter.
  if (Object* o = target.get()) t->createdFrame_ = o->world().frameCount();
  t->createdPass_ = passes_;
  Tween& ref = *t;
  (updating_ ? pending_ : tweens_).push_back(std::move(t));
  return ref;
}

Tween& Tweens::Float(ObjRef target, std::function<float()> get, std::function<void(float)> set, float end,
                     float duration) {
  auto [capture, apply] = Bind<float>(std::move(get), std::move(set), end, Lerp<float>);
  return Add(target, duration, std::move(capture), std::move(apply));
}

Tween& Tweens::Int(ObjRef target, std::function<int32_t()> get, std::function<void(int32_t)> set, int32_t end,
                   float duration) {
  auto [capture, apply] = Bind<int32_t>(std::move(get), std::move(set), end, LerpRounded);
  return Add(target, duration, std::move(capture), std::move(apply));
}

Tween& Tweens::Vector(ObjRef target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                      float duration) {
  auto [capture, apply] = Bind<Vec3>(std::move(get), std::move(set), end, Lerp<Vec3>);
  return Add(target, duration, std::move(capture), std::move(apply));
}

Tween& Tweens::Vector2(ObjRef target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                       float duration) {
  auto [capture, apply] = Bind<Vec2>(std::move(get), std::move(set), end, Lerp<Vec2>);
  return Add(target, duration, std::move(capture), std::move(apply));
}

Tween& Tweens::Rotation(ObjRef target, std::function<Quat()> get, std::function<void(Quat)> set, Quat end,
                        float duration) {
  auto [capture, apply] = Bind<Quat>(std::move(get), std::move(set), end, SlerpShortest);
  return Add(target, duration, std::move(capture), std::move(apply));
}

// Transform shortcuts. The transform lives inside its object, so the target
// check before every advance keeps the captured pointer valid.

Tween& Tweens::Move(Transform& t, Vec3 worldEnd, float duration) {
  Transform* p = &t;
  return Vector(
      t.object(), [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, worldEnd, duration);
}

Tween& Tweens::MoveLocal(Transform& t, Vec3 localEnd, float duration) {
  Transform* p = &t;
  return Vector(
      t.object(), [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, localEnd,
      duration);
}

// Single-axis moves read the other axes at every step, so tweens on different
// axes of one transform combine.
Tween& Tweens::MoveX(Transform& t, float worldEnd, float duration) {
  Transform* p = &t;
  return Float(
      t.object(), [p] { return p->position().x; },
      [p](float v) {
        Vec3 pos = p->position();
        pos.x = v;
        p->SetPosition(pos);
      },
      worldEnd, duration);
}

Tween& Tweens::MoveY(Transform& t, float worldEnd, float duration) {
  Transform* p = &t;
  return Float(
      t.object(), [p] { return p->position().y; },
      [p](float v) {
        Vec3 pos = p->position();
        pos.y = v;
        p->SetPosition(pos);
      },
      worldEnd, duration);
}

Tween& Tweens::MoveZ(Transform& t, float worldEnd, float duration) {
  Transform* p = &t;
  return Float(
      t.object(), [p] { return p->position().z; },
      [p](float v) {
        Vec3 pos = p->position();
        pos.z = v;
        p->SetPosition(pos);
      },
      worldEnd, duration);
}

Tween& Tweens::MoveLocalY(Transform& t, float localEnd, float duration) {
  Transform* p = &t;
  return Float(
      t.object(), [p] { return p->localPosition().y; },
      [p](float v) {
        Vec3 pos = p->localPosition();
        pos.y = v;
        p->SetLocalPosition(pos);
      },
      localEnd, duration);
}

Tween& Tweens::Rotate(Transform& t, Quat worldEnd, float duration) {
  Transform* p = &t;
  return Rotation(
      t.object(), [p] { return p->rotation(); }, [p](Quat q) { p->SetRotation(q); }, worldEnd, duration);
}

Tween& Tweens::RotateEuler(Transform& t, Vec3 worldEulerEnd, float duration) {
  return Rotate(t, QuatFromEuler(worldEulerEnd), duration);
}

Tween& Tweens::RotateLocal(Transform& t, Quat localEnd, float duration) {
  Transform* p = &t;
  return Rotation(
      t.object(), [p] { return p->localRotation(); }, [p](Quat q) { p->SetLocalRotation(q); }, localEnd,
      duration);
}

Tween& Tweens::RotateLocalEuler(Transform& t, Vec3 localEulerEnd, float duration) {
  return RotateLocal(t, QuatFromEuler(localEulerEnd), duration);
}

Tween& Tweens::Scale(Transform& t, Vec3 end, float duration) {
  Transform* p = &t;
  return Vector(
      t.object(), [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, end, duration);
}

Tween& Tweens::Scale(Transform& t, float uniformEnd, float duration) {
  return Scale(t, Vec3(uniformEnd), duration);
}

// UI shortcuts hold weak component handles: a missing component makes the
// setter a no-op (the getter then reads the value left at the start).

Tween& Tweens::AnchorPos(RectTransform& r, Vec2 end, float duration) {
  Ref<RectTransform> ref(&r);
  return Vector2(
      r.object(), [ref] { return ref ? ref.get()->anchoredPosition : Vec2(0.f); },
      [ref](Vec2 v) {
        if (RectTransform* p = ref.get()) p->anchoredPosition = v;
      },
      end, duration);
}

Tween& Tweens::AnchorPosY(RectTransform& r, float end, float duration) {
  Ref<RectTransform> ref(&r);
  return Float(
      r.object(), [ref] { return ref ? ref.get()->anchoredPosition.y : 0.f; },
      [ref](float v) {
        if (RectTransform* p = ref.get()) p->anchoredPosition.y = v;
      },
      end, duration);
}

Tween& Tweens::Alpha(Graphic& g, float end, float duration) {
  Ref<Graphic> ref(&g);
  return Float(
      g.object(), [ref] { return ref ? ref.get()->color.a : 0.f; },
      [ref](float v) {
        if (Graphic* p = ref.get()) p->color.a = v;
      },
      end, duration);
}

// ---------------------------------------------------------------- timing

namespace {

// Progress in [0,1] (before easing) of the loop the tween is in, and that
// loop's index. A time within tolerance of a loop boundary still belongs to
// the loop it ends, so every loop shows its end value.
struct LoopPos {
  int64_t index = 0;
  double fraction = 1.0;
};

LoopPos LoopAt(double local, double duration, int loops) {
  LoopPos pos;
  if (duration <= 0.0) return pos;
  pos.index = std::max<int64_t>(0, static_cast<int64_t>(std::ceil((local - kTimeTolerance) / duration)) - 1);
  if (loops > 0) pos.index = std::min<int64_t>(pos.index, loops - 1);
  pos.fraction = std::clamp((local - static_cast<double>(pos.index) * duration) / duration, 0.0, 1.0);
  return pos;
}

// Plays of a tween: any negative count is endless (-1); 0 plays once.
int PlayCount(int loops) {
  return loops < 0 ? -1 : std::max(1, loops);
}

// Restart loops end at the end value; yo-yo loops at the end after an odd
// number of plays and at the start after an even number. Endless tweens
// killed with `complete` jump to the end value.
float FinalProgress(LoopType type, int loops) {
  if (type == LoopType::Yoyo && loops > 0 && loops % 2 == 0) return 0.f;
  return 1.f;
}

}  // namespace

bool Tweens::IsFresh(const Tween& t, const Object& target) const {
  // Created in the frame this update belongs to (before the pass or inside
  // it): the first advance is the next frame's. Direct Update calls outside
  // a frame loop see the same frame count, so the pass counter tells them
  // apart: a tween created before pass k first advances in pass k + 1.
  return t.createdPass_ == passes_ && t.createdFrame_ == target.world().frameCount();
}

void Tweens::Advance(Tween& t, float dt) {
  t.elapsed_ += static_cast<double>(dt);
  const double delay = t.delay_;
  if (t.elapsed_ < delay - kTimeTolerance) return;
  if (!t.started_) {
    t.started_ = true;
    t.capture_();
  }
  const double duration = t.duration_;
  const int loops = PlayCount(t.loops_);
  if (loops > 0 && t.elapsed_ >= delay + duration * loops - kTimeTolerance) {
    t.apply_(FinalProgress(t.loopType_, loops));
    t.killed_ = true;  // before the callback: a Kill from it must not touch this tween
    if (t.onComplete_) {
      std::function<void()> fn = std::move(t.onComplete_);
      fn();
    }
    return;
  }
  const LoopPos pos = LoopAt(t.elapsed_ - delay, duration, loops);
  float p = ApplyEase(t.ease_, static_cast<float>(pos.fraction));
  if (t.loopType_ == LoopType::Yoyo && pos.index % 2 == 1) p = 1.f - p;
  t.apply_(p);
}

double Tweens::NextCompletion() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto* list : {&tweens_, &pending_})
    for (const auto& t : *list) {
      const int loops = PlayCount(t->loops_);
      if (t->killed_ || loops < 0 || !t->target_) continue;
      const double end = static_cast<double>(t->delay_) + static_cast<double>(t->duration_) * loops;
      next = std::min(next, std::max(0.0, end - t->elapsed_));
    }
  return next;
}

void Tweens::Update(float dt, float unscaledDt) {
  TARE_ASSERT(!updating_, "Tweens::Update called from inside a tween callback");
  updating_ = true;
  // Index loop: callbacks only append to pending_, never to tweens_.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    if (t.killed_) continue;
    const Object* target = t.target_.get();
    if (!target) {
      t.killed_ = true;  // dropped silently: no setter, no callback
      continue;
    }
    if (t.fresh_) {
      if (IsFresh(t, *target)) continue;
      t.fresh_ = false;
    }
    Advance(t, t.unscaled_ ? unscaledDt : dt);
  }
  Compact();
  for (auto& t : pending_)
    if (!t->killed_) tweens_.push_back(std::move(t));
  pending_.clear();
  ++passes_;
  updating_ = false;
}

// ---------------------------------------------------------------- kill

void Tweens::Kill(ObjRef target, bool complete) {
  const bool alive = static_cast<bool>(target);
  auto kill = [&](Tween& t) {
    if (t.killed_ || !(t.target_ == target)) return;
    t.killed_ = true;
    if (!complete || !alive) return;
    if (!t.started_) t.capture_();
    t.started_ = true;
    t.apply_(FinalProgress(t.loopType_, PlayCount(t.loops_)));
  };
  for (auto& t : tweens_) kill(*t);
  for (auto& t : pending_) kill(*t);
  if (!updating_) Compact();
}

void Tweens::Kill(uint64_t tweenId) {
  auto kill = [&](std::vector<std::unique_ptr<Tween>>& list) {
    for (auto& t : list)
      if (t->id_ == tweenId) t->killed_ = true;
  };
  kill(tweens_);
  kill(pending_);
  if (!updating_) Compact();
}

double Tweens::SecondsUntilDue(float timeScale) const {
  double soonest = std::numeric_limits<double>::infinity();
  auto visit = [&](const Tween& t) {
    const Object* target = t.target_.get();
    if (t.killed_ || !target) return;
    if (t.fresh_) {
      soonest = 0.0;
      return;
    }
    const double speed = t.unscaled_ ? 1.0 : double(timeScale);
    if (speed <= 0.0) return;
    const double delayLeft = double(t.delay_) - t.elapsed_;
    if (delayLeft > 0.0) {
      soonest = std::min(soonest, delayLeft / speed);
    } else if (target->activeInHierarchy()) {
      soonest = 0.0;
    } else if (const int loops = PlayCount(t.loops_); loops > 0) {
      const double left = double(t.delay_) + double(t.duration_) * loops - t.elapsed_;
      soonest = std::min(soonest, std::max(0.0, left) / speed);
    }
  };
  for (const auto& t : tweens_) visit(*t);
  for (const auto& t : pending_) visit(*t);
  return soonest;
}

bool Tweens::IsTweening(ObjRef target) const {
  if (!target) return false;
  auto has = [&](const std::vector<std::unique_ptr<Tween>>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::unique_ptr<Tween>& t) { return !t->killed_ && t->target_ == target; });
  };
  return has(tweens_) || has(pending_);
}

void Tweens::Compact() {
  auto dead = [](const std::unique_ptr<Tween>& t) { return t->killed_; };
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), dead), tweens_.end());
}

}  // namespace tare
