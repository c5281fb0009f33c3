#include "game/effects/PropFeel.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/access/AccessOptions.h"
#include "game/effects/PlateSpread.h"
#include "game/effects/PresentLocal.h"
#include "game/play/ActionNotes.h"
#include "game/play/CanvasWeight.h"

namespace tare {

namespace {

constexpr float kPropPoseEpsilon = 1e-5f;
// A spread nearer its target than this has arrived.
constexpr float kPropSpreadRest = 2e-3f;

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
  f("spreadSeconds", spreadSeconds);
  f("spreadGap", spreadGap);
  f("shakeSeconds", shakeSeconds);
  f("shakeAmount", shakeAmount);
  f("shakeDegrees", shakeDegrees);
}

// After every step of the frame has set the game's poses, before drawing.
void PropFeel::OnLateFrame() {
  const float dt = world().clock().deltaTime;
  const Prop* held = present::Held(world());
  _trackOf.clear();
  for (size_t i = 0; i < _tracks.size(); ++i)
    if (const Prop* p = _tracks[i].prop.get()) _trackOf.emplace(p, i);
  StartShakes();
  PlateTargets();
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
  _shakeNext.clear();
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
  const float ease = EaseSeconds(world(), easeSeconds);
  if (SetAtOnce(t, prop, held, pos, rot) && ease > 0.f) {
    t.fromOffset = t.easedPos - pos;
    t.fromTurn = Shortest(t.easedRot * glm::conjugate(rot));
    t.easeLeft = ease;
  }
  if (t.held && !held && prop.isCanMove && !prop.isOnScale) NoteDropOn(prop, t.pos - pos);
  Ease(t, prop, held, dt);
  t.pos = pos;
  t.rot = rot;
  t.held = held;
  t.onScale = prop.isOnScale;
  t.canMove = prop.isCanMove;
}

void PropFeel::Ease(Track& t, Prop& prop, bool held, float dt) {
  const Transform& tr = prop.object().transform();
  const float ease = EaseSeconds(world(), easeSeconds);
  t.easeLeft = std::max(0.f, std::min(t.easeLeft, ease) - dt);
  float left = ease > 0.f ? t.easeLeft / ease : 0.f;
  left *= left;  // out-quad: quick at first, settling softly
  const Vec3 offset = t.fromOffset * left;
  const Quat turn =
      left > 0.f ? glm::slerp(Quat(1.f, 0.f, 0.f, 0.f), t.fromTurn, left) : Quat(1.f, 0.f, 0.f, 0.f);
  t.easedPos = tr.position() + offset;
  t.easedRot = turn * tr.rotation();
  const float liftEase = EaseSeconds(world(), liftSeconds);
  t.lift = present::Approach(t.lift, held ? 1.f : 0.f, liftEase > 0.f ? dt / liftEase : 1.f);
  Spread(t, prop, dt);
  if (t.shake >= 0.f) t.shake += dt;
  if (t.shake > shakeSeconds) t.shake = -1.f;
  Present(t, prop, offset, turn, present::Smooth(t.lift));
}

// Apart on the plate while the layout there would hide a prop, home after.
void PropFeel::Spread(Track& t, const Prop& prop, float dt) {
  const auto it = _spreadOf.find(&prop);
  const Vec3 target = it != _spreadOf.end() ? it->second : Vec3(0.f);
  const float keep = spreadSeconds > 0.f ? std::exp(-4.f * dt / spreadSeconds) : 0.f;
  t.spread = target + (t.spread - target) * keep;
  if (glm::length(t.spread - target) < kPropSpreadRest) t.spread = target;
}

void PropFeel::Present(Track& t, Prop& prop, Vec3 offset, Quat turn, float lift) {
  Vec3 shake(0.f);
  Quat shakeTurn(1.f, 0.f, 0.f, 0.f);
  if (t.shake >= 0.f && shakeSeconds > 0.f) {
    // Three swings either way, dying away.
    const float k = 1.f - t.shake / shakeSeconds;
    // With reduced motion a small shake still says no, without the swing.
    const float reach = ReducedMotion(world()) ? AccessOptions::kReducedEase : 1.f;
    const float swing = std::sin(t.shake / shakeSeconds * 3.f * glm::two_pi<float>()) * k * k * reach;
    const Camera* cam = MainCamera(world());
    const Vec3 side = cam ? cam->object().transform().right() : Vec3(1.f, 0.f, 0.f);
    shake = side * (shakeAmount * swing);
    shakeTurn = glm::angleAxis(glm::radians(shakeDegrees * swing), Vec3(0.f, 1.f, 0.f));
  }
  // A prop that was never moved by the player gets no presentation at all.
  const bool idle = offset == Vec3(0.f) && turn == Quat(1.f, 0.f, 0.f, 0.f) && lift <= 0.f &&
                    t.spread == Vec3(0.f) && t.shake < 0.f;
  if (idle && !prop.object().Get<Presentation>()) return;
  Presentation& p = present::Of(prop.object());
  p.offset = offset + t.spread + shake + Vec3(0.f, lift * liftHeight, 0.f);
  p.turn = shakeTurn * turn;
  p.scale = 1.f + lift * liftScale;
  KeepBadgeUpright(prop, p.turn);
}

// Where to draw each prop on the plate so that none hides another: the
// shifts PlateSpread finds on screen, as world offsets along the table.
void PropFeel::PlateTargets() {
  _spreadOf.clear();
  ElectronicScale* scale = present::Scale(world());
  const Camera* cam = MainCamera(world());
  if (!scale || !cam || scale->props.size() < 2) return;
  std::vector<Prop*> props;
  std::vector<present::PlateItem> items;
  for (const Ref<Prop>& ref : scale->props) {
    Prop* p = ref.get();
    Vec3 lo, hi;
    if (!p || !p->isOnScale || !present::DrawnBounds(p->object(), &lo, &hi, &_bounds)) continue;
    const auto body = present::Project(*cam, lo, hi);
    if (!body) continue;
    present::PlateItem item{*body, std::nullopt};
    if (CanvasWeight* badge = p->canvasWeight.get(); badge && badge->object().activeInHierarchy())
      item.label = present::ProjectCanvas(*cam, badge->object());
    props.push_back(p);
    items.push_back(item);
  }
  Vec3 lo, hi;
  if (items.size() < 2 || !present::DrawnBounds(scale->object(), &lo, &hi, &_bounds)) return;
  const auto plate = present::Project(*cam, lo, hi);
  if (!plate) return;
  const float gap = spreadGap * float(world().screen().width);
  const std::vector<float> shifts = present::SpreadOnPlate(items, plate->x0, plate->x1, gap);
  Vec3 along = cam->object().transform().right();
  along.y = 0.f;
  if (glm::length(along) < 1e-4f) return;
  along = glm::normalize(along);
  for (size_t i = 0; i < props.size(); ++i) {
    if (shifts[i] == 0.f) continue;
    const Vec3 at = props[i]->object().transform().position();
    const float pixels =
        glm::length(Vec2(cam->WorldToScreenPoint(at + along)) - Vec2(cam->WorldToScreenPoint(at)));
    if (pixels > 1e-3f) _spreadOf[props[i]] = along * (shifts[i] / pixels);
  }
}

// A prop let go over another that did not answer it (no interaction began,
// it was not put on the scale): the other is shaken. `back` leads from the
// rest pose the prop was put back to, to where it was last held.
void PropFeel::NoteDropOn(Prop& released, Vec3 back) {
  const BoxCollider* box = released.object().Get<BoxCollider>();
  if (!box) return;
  OrientedBox at = WorldBox(*box);
  at.center += back;
  Prop* found = nullptr;
  present::ForEachLevelProp(world(), [&](Prop& other) {
    if (found || &other == &released || other.isOnScale || !other.object().activeInHierarchy()) return;
    const BoxCollider* ob = other.object().Get<BoxCollider>();
    if (ob && ob->participates() && Overlaps(at, WorldBox(*ob))) found = &other;
  });
  if (found) _shakeNext.emplace_back(found);
}

// The drops seen last frame, and the contacts the protocol refused since.
void PropFeel::StartShakes() {
  const ActionNotes::Note& refused = ActionNotes::Of(world()).refused();
  if (refused.count != _refusedSeen) {
    _refusedSeen = refused.count;
    if (Object* other = refused.other.get())
      if (Prop* p = other->Get<Prop>()) _shakeNext.emplace_back(p);
  }
  for (const Ref<Prop>& ref : _shakeNext)
    if (Prop* p = ref.get()) TrackOf(*p).shake = 0.f;
  _shakeNext.clear();
}

}  // namespace tare
