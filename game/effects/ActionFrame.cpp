#include "game/effects/ActionFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UI.h"
#include "game/access/AccessOptions.h"
#include "game/core/GameState.h"
#include "game/effects/PresentLocal.h"
#include "game/play/ActionNotes.h"
#include "game/play/CanvasWeight.h"

namespace tare {

namespace {

// A badge nearer its place than this is back: it loses its offset.
constexpr float kAsideRest = 2e-3f;

using present::ScreenBox;

bool OnScreen(const ScreenBox& b, Vec2 screen) {
  return b.x0 >= 0.f && b.y0 >= 0.f && b.x1 <= screen.x && b.y1 <= screen.y;
}

ScreenBox Moved(const ScreenBox& b, Vec2 by) {
  return {b.x0 + by.x, b.y0 + by.y, b.x1 + by.x, b.y1 + by.y};
}

// How far `badge` must go along `dir` (a unit axis) to stand `gap` clear of `box`.
float Clear(const ScreenBox& badge, const ScreenBox& box, Vec2 dir, float gap) {
  if (dir.y < 0.f) return badge.y1 - box.y0 + gap;
  if (dir.y > 0.f) return box.y1 - badge.y0 + gap;
  if (dir.x < 0.f) return badge.x1 - box.x0 + gap;
  return box.x1 - badge.x0 + gap;
}

// The way along `dir` out of the action and past whatever stands in the way
// there; false when it leaves the screen first.
bool WayAlong(const ScreenBox& badge, const ScreenBox& action, const std::vector<ScreenBox>& keepOff,
              Vec2 dir, float gap, Vec2 screen, Vec2* way) {
  float length = std::max(0.f, Clear(badge, action, dir, gap));
  for (int tries = 0; tries <= int(keepOff.size()); ++tries) {
    const ScreenBox at = Moved(badge, dir * length);
    if (!OnScreen(at, screen)) return false;
    const ScreenBox* hit = nullptr;
    for (const ScreenBox& k : keepOff)
      if (at.Overlaps(k)) hit = &k;
    if (!hit) {
      *way = dir * length;
      return true;
    }
    length = std::max(length, Clear(badge, *hit, dir, gap));
  }
  return false;
}

}  // namespace

void ActionFrame::Declare(Fields& f) {
  Component::Declare(f);
  f("leanShare", leanShare);
  f("leanInSeconds", leanInSeconds);
  f("leanOutSeconds", leanOutSeconds);
  f("asideSeconds", asideSeconds);
  f("asideGap", asideGap);
  f("keepClear", keepClear);
}

void ActionFrame::OnLateFrame() {
  const float dt = world().clock().deltaTime;
  Follow();
  if (_running && !MeasureAction()) _running = false;
  // With reduced motion the camera stays put (a lean already under way eases back).
  const bool lean = _running && !ReducedMotion(world());
  const float seconds = lean ? leanInSeconds : leanOutSeconds;
  _lean = present::Approach(_lean, lean ? 1.f : 0.f, seconds > 0.f ? dt / seconds : 1.f);
  MoveBadges(dt);
}

void ActionFrame::OnDisable() {
  for (Aside& a : _asides)
    if (Object* b = a.badge.get())
      if (Presentation* p = b->Get<Presentation>()) p->offset = Vec3(0.f);
  _asides.clear();
  _running = false;
  _lean = 0.f;
}

Vec3 ActionFrame::CameraLean() const {
  const Camera* cam = MainCamera(world());
  if (!cam || _lean <= 0.f) return Vec3(0.f);
  return (_center - cam->object().transform().position()) * (leanShare * present::Smooth(_lean));
}

// An interaction runs from the contact that started it while its held prop
// may not move and play waits for it (the protocol's Pause); a new level,
// the menu or a replay ends it as well.
void ActionFrame::Follow() {
  const ActionNotes::Note& started = ActionNotes::Of(world()).started();
  if (started.count != _seen) {
    _seen = started.count;
    _held = started.held;
    _partner = started.other;
    _running = true;
  }
  if (!_running) return;
  const Object* held = _held.get();
  const Prop* prop = held ? held->Get<Prop>() : nullptr;
  if (!prop || prop->isCanMove || GameState::Of(world()).CurrentState != StateList::Pause) _running = false;
}

// The two props' drawn rectangle and middle; false when neither is drawn.
bool ActionFrame::MeasureAction() {
  const Camera* cam = MainCamera(world());
  if (!cam) return false;
  bool any = false;
  Vec3 lo(1e30f), hi(-1e30f);
  for (const ObjRef& ref : {_held, _partner}) {
    Object* o = ref.get();
    Vec3 a, b;
    if (!o || !o->activeInHierarchy() || !present::DrawnBounds(*o, &a, &b, &_bounds)) continue;
    lo = glm::min(lo, a), hi = glm::max(hi, b);
    any = true;
  }
  if (!any) return false;
  const auto box = present::Project(*cam, lo, hi);
  if (!box) return false;
  _box = *box;
  _center = (lo + hi) * 0.5f;
  return true;
}

// Where each badge that covers the action goes: the shortest of the four
// ways out that stays on the screen and clear of the panel's buttons and of
// every other badge (where it stands, or where it was sent), as world offsets
// at the badge's own depth. Measured with the game's camera and poses.
void ActionFrame::PlaceBadges() {
  _targets.clear();
  const Camera* cam = MainCamera(world());
  if (!_running || !cam) return;
  const Vec2 screen(float(world().screen().width), float(world().screen().height));
  const float gap = asideGap * screen.x;
  std::vector<ScreenBox> keepOff;
  for (const ObjRef& ref : keepClear)
    if (const Object* o = ref.get(); o && o->activeInHierarchy())
      if (const RectTransform* rt = o->Get<RectTransform>()) {
        const Rect r = rt->screenRect();
        keepOff.push_back({r.x, r.y, r.x + r.w, r.y + r.h});
      }
  std::vector<std::pair<Object*, ScreenBox>> covering;
  present::ForEachLevelProp(world(), [&](Prop& prop) {
    CanvasWeight* badge = prop.canvasWeight.get();
    if (!badge || !badge->object().activeInHierarchy()) return;
    const auto box = present::ProjectCanvas(*cam, badge->object());
    if (!box) return;
    if (box->Overlaps(_box.Grown(gap)))
      covering.emplace_back(&badge->object(), *box);
    else
      keepOff.push_back(*box);
  });
  const Vec2 dirs[4] = {{0.f, -1.f}, {0.f, 1.f}, {-1.f, 0.f}, {1.f, 0.f}};
  for (const auto& [badge, box] : covering) {
    Vec2 best(0.f), way;
    float bestLength = 1e30f;
    for (const Vec2& dir : dirs)
      if (WayAlong(box, _box, keepOff, dir, gap, screen, &way) && glm::length(way) < bestLength)
        best = way, bestLength = glm::length(way);
    keepOff.push_back(Moved(box, best));
    _targets.emplace_back(badge, ToWorld(*cam, *badge, best));
  }
}

// A screen shift of a badge as a world offset at its depth.
Vec3 ActionFrame::ToWorld(const Camera& camera, const Object& badge, Vec2 shift) const {
  const Transform& ct = camera.object().transform();
  const float depth = camera.WorldToScreenPoint(badge.transform().position()).z;
  const float unitsPerPixel =
      2.f * depth * std::tan(glm::radians(camera.fieldOfView) * 0.5f) / float(world().screen().height);
  return (ct.right() * shift.x - ct.up() * shift.y) * unitsPerPixel;
}

// Each badge eases towards its place aside while the action runs, and home
// after; the ease settles within `asideSeconds`. Badges of an earlier level
// are gone with it and forgotten.
void ActionFrame::MoveBadges(float dt) {
  PlaceBadges();
  const float keep = asideSeconds > 0.f ? std::exp(-4.f * dt / asideSeconds) : 0.f;
  std::vector<Aside> kept;
  present::ForEachLevelProp(world(), [&](Prop& prop) {
    CanvasWeight* badge = prop.canvasWeight.get();
    if (!badge) return;
    Object& b = badge->object();
    Vec3 target(0.f);
    for (const auto& [placed, offset] : _targets)
      if (placed == &b) target = offset;
    Aside* a = Find(b);
    if (!a && target == Vec3(0.f)) return;
    Aside next = a ? *a : Aside{ObjRef(b), Vec3(0.f)};
    next.offset = target + (next.offset - target) * keep;
    if (glm::length(next.offset - target) < kAsideRest) next.offset = target;
    present::Of(b).offset = next.offset;
    if (next.offset != Vec3(0.f)) kept.push_back(next);
  });
  _asides = std::move(kept);
}

ActionFrame::Aside* ActionFrame::Find(const Object& badge) {
  for (Aside& a : _asides)
    if (a.badge.get() == &badge) return &a;
  return nullptr;
}

}  // namespace tare
