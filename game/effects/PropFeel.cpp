#include "game/effects/PropFeel.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Render.h"
#include "game/effects/PresentLocal.h"
#include "game/play/CanvasWeight.h"

namespace tare {

namespace {

constexpr float kPropPoseEpsilon = 1e-5f;

bool PoseChanged(Vec3 a, Quat qa, Vec3 b, Quat qb) {
  return glm::length(a - b) > kPropPoseEpsilon || 1.f - std::abs(glm::dot(qa, qb)) > kPropPoseEpsilon;
}

// The shorter way round, so the ease never spins.
Quat Shortest(Quat q) {
  return q.w < 0.f ? -q : q;
}

// The game holds a prop's badge at its fixed tilt whatever the prop's turn
// (a pour tilts the glass, never its number): the drawn turn of the prop is
// undone on the badge, which still follows the prop's drawn place.
void KeepBadgeUpright(Prop& prop, const Quat& turn) {
  CanvasWeight* badge = prop.canvasWeight.get();
  if (!badge) return;
  Object& o = badge->object();
  const bool turned = 1.f - std::abs(turn.w) > kPropPoseEpsilon;
  if (turned || o.Get<Presentation>()) present::Of(o).turn = glm::conjugate(turn);
}

}  // namespace

void PropFeel::Declare(Fields& f) {
  Component::Declare(f);
  f("easeSeconds", easeSeconds);
  f("liftHeight", liftHeight);
  f("liftScale", liftScale);
  f("liftSeconds", liftSeconds);
}

// After every step of the frame has set the game's poses, before drawing.
void PropFeel::OnLateFrame() {
  const float dt = world().clock().deltaTime;
  const Prop* held = present::Held(world());
  _trackOf.clear();
  for (size_t i = 0; i < _tracks.size(); ++i)
    if (const Prop* p = _tracks[i].prop.get()) _trackOf.emplace(p, i);
  std::vector<Track> kept;
  kept.reserve(_tracks.size());
  present::ForEachLevelProp(world(), [&](Prop& prop) {
    Track& t = TrackOf(prop);
    Follow(t, prop, &prop == held, dt);
    kept.push_back(t);
  });
  _tracks = std::move(kept);  // props of an earlier level are forgotten
}

// Nothing stays lifted or half way once the layer is switched off.
void PropFeel::OnDisable() {
  for (Track& t : _tracks)
    if (Prop* p = t.prop.get())
      if (Presentation* pr = p->object().Get<Presentation>()) {
        pr->offset = Vec3(0.f);
        pr->turn = Quat(1.f, 0.f, 0.f, 0.f);
        pr->scale = 1.f;
        KeepBadgeUpright(*p, pr->turn);
      }
  _tracks.clear();
}

PropFeel::Track& PropFeel::TrackOf(Prop& prop) {
  if (const auto it = _trackOf.find(&prop); it != _trackOf.end()) return _tracks[it->second];
  _trackOf.emplace(&prop, _tracks.size());
  Track& t = _tracks.emplace_back();
  const Transform& tr = prop.object().transform();
  t.prop = &prop;
  t.pos = t.easedPos = tr.position();
  t.rot = t.easedRot = tr.rotation();
  t.onScale = prop.isOnScale;
  t.canMove = prop.isCanMove;
  return t;
}

// The moments the game moves a prop in one step: the hand lets go (onto the
// plate, into an interaction, or back to rest), an interaction ends (back to
// rest), or the scale lays its props out anew.
bool PropFeel::SetAtOnce(const Track& t, const Prop& prop, bool held, Vec3 pos, Quat rot) const {
  if (t.held && !held) return true;
  if (!t.canMove && prop.isCanMove) return true;
  return !held && prop.isOnScale && t.onScale && PoseChanged(pos, rot, t.pos, t.rot);
}

void PropFeel::Follow(Track& t, Prop& prop, bool held, float dt) {
  const Transform& tr = prop.object().transform();
  const Vec3 pos = tr.position();
  const Quat rot = tr.rotation();
  if (SetAtOnce(t, prop, held, pos, rot) && easeSeconds > 0.f) {
    t.fromOffset = t.easedPos - pos;
    t.fromTurn = Shortest(t.easedRot * glm::conjugate(rot));
    t.easeLeft = easeSeconds;
  }
  t.easeLeft = std::max(0.f, t.easeLeft - dt);
  float left = easeSeconds > 0.f ? t.easeLeft / easeSeconds : 0.f;
  left *= left;  // out-quad: quick at first, settling softly
  const Vec3 offset = t.fromOffset * left;
  const Quat turn = left > 0.f ? glm::slerp(Quat(1.f, 0.f, 0.f, 0.f), t.fromTurn, left) : Quat(1.f, 0.f, 0.f, 0.f);
  t.easedPos = pos + offset;
  t.easedRot = turn * rot;

  t.lift = present::Approach(t.lift, held ? 1.f : 0.f, liftSeconds > 0.f ? dt / liftSeconds : 1.f);
  const float lift = present::Smooth(t.lift);
  // A prop that was never moved by the player gets no presentation at all.
  const bool idle = left <= 0.f && lift <= 0.f;
  if (!idle || prop.object().Get<Presentation>()) {
    Presentation& p = present::Of(prop.object());
    p.offset = offset + Vec3(0.f, lift * liftHeight, 0.f);
    p.turn = turn;
    p.scale = 1.f + lift * liftScale;
    KeepBadgeUpright(prop, turn);
  }
  t.pos = pos;
  t.rot = rot;
  t.held = held;
  t.onScale = prop.isOnScale;
  t.canMove = prop.isCanMove;
}

}  // namespace tare
