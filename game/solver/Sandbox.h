#pragma once
// The solver's own world. Level copies are made, played and weighed here, so
// a search never steps the game's world: its clock, tweens, routines, sounds
// and drawn frame stay as they were. The sandbox is stepped from one event to
// the next (a routine's wait running out, a tween completing), which plays an
// interaction in a handful of frames with the same outcome as the game's
// fixed step: the game's rules look at weights and flags, never at the time
// between two events.

#include "engine/scene/Scene.h"

namespace tare::solver {

class Sandbox {
 public:
  // A fixed step (the game's 0.01 s, say) instead of event to event: for
  // measuring what the event stepping saves.
  explicit Sandbox(double fixedStep = 0.0) : fixedStep_(fixedStep) {}
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();

  World& world() { return world_; }
  // A copy of `level` (a template, a level in play or an earlier copy),
  // active and past its first frame. A copy of a level from outside the
  // sandbox sheds what only drawing reads (mesh and particle descriptions),
  // so that the many copies made from it stay cheap.
  Object& Start(const Object& level);
  // Removes a copy (active, or a template kept as a state) at once. Tweens
  // left on it are dropped by the next frame, unseen.
  void Drop(Object& copy);

  // One frame, as long as the next event needs and at most `cap` seconds.
  void Advance(double cap);
  // Whether a routine or delayed call is still waiting (a fire burning).
  bool Waiting();
  // Whether a tween is still running.
  bool Animating();

  // The shortest frame the sandbox takes (a routine waiting for the next
  // frame, first-frame steps).
  static constexpr double kMinStep = 0.01;

 private:
  World world_;
  double fixedStep_ = 0.0;
};

}  // namespace tare::solver
