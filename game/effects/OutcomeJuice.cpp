/*
 * Turns the end of a level into camera and display effects: a win moves the camera towards the
 * scale and makes the green display beat, a burst shakes the camera. Each late frame Watch starts
 * timers on changes in the game's state, the timers advance and expire, and then ApplyCamera and
 * ApplyDisplay turn them into poses. Those go into Presentation components; the transforms are
 * only read. A negative timer is idle.
 */
#include "game/effects/OutcomeJuice.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/Render.h"
#include "game/access/AccessOptions.h"
#include "game/core/GameState.h"
#include "game/core/OverManager.h"
#include "game/effects/ActionFrame.h"
#include "game/effects/PresentLocal.h"
#include "game/play/Rules.h"

namespace tare {

namespace {

void ResetPose(Presentation& p) {
  p.offset = Vec3(0.f);
  p.turn = Quat(1.f, 0.f, 0.f, 0.f);
  p.scale = 1.f;
}

bool BurstShown(World& world) {
  OverManager* over = OverManager::Instance(world).get();
  Object* broken = over ? over->electronicScale_Broken.get() : nullptr;
  return broken && broken->activeInHierarchy();
}

bool DisplayGreen(const ElectronicScale& scale) {
  const Text* text = scale.weightText.get();
  return text && text->color == ElectronicScale::kGreen;
}

}  // namespace

void OutcomeJuice::Declare(Fields& f) {
  Component::Declare(f);
  f("display", display);
  f("screen", screen);
  f("zoom", zoom);
  f("zoomSeconds", zoomSeconds);
  f("zoomOutSeconds", zoomOutSeconds);
  f("pulseSeconds", pulseSeconds);
  f("pulseScale", pulseScale);
  f("shakeSeconds", shakeSeconds);
  f("shakeAmount", shakeAmount);
  f("shakeDegrees", shakeDegrees);
}

void OutcomeJuice::OnLateFrame() {
  const float dt = world().clock().deltaTime;
  Watch();
  if (_pulseT >= 0.f) _pulseT += dt;
  if (_shakeT >= 0.f) _shakeT += dt;
  // Expiry comes before drawing, so the fade of a running shake stays within 0 to 1.
  if (_shakeT > shakeSeconds) _shakeT = -1.f;
  if (_pulseT > 2.f * pulseSeconds) _pulseT = -1.f;
  ApplyCamera(dt);
  ApplyDisplay();
}

// The change flags are kept, so enabling again during the same ending does not repeat a beat or
// shake that already began.
void OutcomeJuice::OnDisable() {
  _zoom = 0.f;
  _pulseT = _shakeT = -1.f;
  if (Camera* cam = MainCamera(world()))
    if (Presentation* p = cam->object().Get<Presentation>()) ResetPose(*p);
  for (const ObjRef& o : {display, screen})
    if (Object* obj = o.get())
      if (Presentation* p = obj->Get<Presentation>()) {
        ResetPose(*p);
        p->glow.a = 0.f;
      }
}

// The outcome's moments, read off the game: the recount that ends the level
// (win when it is the target), the display turning green, the burst.
void OutcomeJuice::Watch() {
  Map* level = present::CurrentLevel(world());
  if (!(_level == level)) {  // set up anew: whatever was shown eases away
    _level = level;
    _ending = _win = _green = _burst = false;
  }
  const ElectronicScale* scale = present::Scale(world());
  const bool ending = GameState::Of(world()).IsStateEnding();
  // Judged once as the ending begins, so a later change of the total does not alter the verdict; a
  // level change clears the flags and lets it be judged again.
  if (ending && !_ending && scale && level)
    _win = rules::Judge(scale->Total(), level->passLevelCondition) == rules::Verdict::Win;
  if (!ending) _win = false;
  _ending = ending;
  const bool green = _win && scale && DisplayGreen(*scale);
  if (green && !_green) _pulseT = 0.f;
  _green = green;
  const bool burst = _ending && BurstShown(world());
  if (burst && !_burst && !ReducedMotion(world())) _shakeT = 0.f;
  _burst = burst;
}

void OutcomeJuice::ApplyCamera(float dt) {
  Camera* cam = MainCamera(world());
  const ElectronicScale* scale = present::Scale(world());
  if (!cam) return;
  const bool zoomIn = _win && !ReducedMotion(world());
  const float seconds = zoomIn ? zoomSeconds : zoomOutSeconds;
  _zoom = present::Approach(_zoom, zoomIn ? 1.f : 0.f, seconds > 0.f ? dt / seconds : 1.f);
  Object& o = cam->object();
  Presentation* existing = o.Get<Presentation>();
  const ActionFrame* action = object().Get<ActionFrame>();
  const Vec3 lean = action && action->enabled() ? action->CameraLean() : Vec3(0.f);
  // With nothing to show, the camera gets no Presentation; once it has one, the code must go on so
  // that the last pose is cleared.
  if (_zoom <= 0.f && _shakeT < 0.f && lean == Vec3(0.f) && !existing) return;
  Presentation& p = present::Of(o);
  ResetPose(p);
  p.offset = lean;
  if (scale) {
    Vec3 towards = scale->object().transform().position() - o.transform().position();
    if (const BoxCollider* box = scale->object().Get<BoxCollider>())
      towards = box->worldCenter() - o.transform().position();
    // zoom is a share of the way: 0.1 with the target 10 units off moves the camera 1 unit at full
    // eased progress.
    p.offset += towards * (zoom * present::Smooth(_zoom));
  }
  if (_shakeT < 0.f) return;
  // A few quick swings that die away: two unrelated sines on each axis.
  const float k = 1.f - _shakeT / shakeSeconds;
  // Squared so the swings fade fastest at first: halfway through, k is 0.5 and the strength 0.25.
  const float decay = k * k;
  const float t = _shakeT * glm::two_pi<float>();
  const Transform& tr = o.transform();
  p.offset += (tr.right() * std::sin(t * 23.f) + tr.up() * std::sin(t * 17.f + 1.3f)) * (shakeAmount * decay);
  p.turn = glm::angleAxis(glm::radians(shakeDegrees * decay * std::sin(t * 19.f + 0.7f)), tr.forward());
}

// Two soft beats of the digits and the glass as the display turns green.
void OutcomeJuice::ApplyDisplay() {
  float beat = 0.f;
  // fmod restarts the half sine for the second beat: with pulseSeconds 0.4 the peaks fall at 0.2
  // and 0.6 s.
  if (_pulseT >= 0.f && pulseSeconds > 0.f)
    beat = std::sin(glm::pi<float>() * std::fmod(_pulseT, pulseSeconds) / pulseSeconds);
  // Still written after the beats, so the scale returns to 1; reduced motion holds it there and
  // leaves only the glow.
  if (Object* d = display.get())
    if (beat > 0.f || d->Get<Presentation>())
      present::Of(*d).scale = 1.f + (ReducedMotion(world()) ? 0.f : pulseScale) * beat;
  if (Object* s = screen.get())
    if (beat > 0.f || s->Get<Presentation>()) present::Of(*s).glow = Color(0.75f, 1.f, 0.7f, 0.6f * beat);
}

}  // namespace tare
