#pragma once
// The solver's own world. Level copies are made, played and weighed here, so
// a search never steps the game's world: its clock, tweens, routines, sounds
// and drawn frame stay as they were. The sandbox is stepped from one event to
// the next (a routine's wait running out, a tween completing), which plays an
// interaction in a handful of frames with the same outcome as the game's
// fixed step: the game's rules look at weights and flags, never at the time
// between two events.
//
// The world has its own game context: a game manager with a drag controller
// for the contact protocol to go through, and a level manager naming the copy
// in play (a knife returns under it after a cut), both registered but idle.
// It has no audio or vibration manager and no tutor, so the props' cues and
// pulses fall silent and no move is taught. Sandboxes share nothing with each
// other or with play: two searches may run at once, each on its own thread.

#include "engine/scene/Scene.h"
#include "game/core/GameState.h"

namespace tare {
class Map;
class PlayerOperation;
}  // namespace tare

namespace tare::solver {

class Sandbox {
 public:
  // A fixed step (the game's 0.01 s, say) instead of event to event: for
  // measuring what the event stepping saves.
  explicit Sandbox(double fixedStep = 0.0);
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();

  World& world() { return world_; }
  // The sandbox's game state and drag controller, which the contact
  // protocol of its copies reads and writes.
  GameState& state() { return GameState::Of(world_); }
  PlayerOperation& player() { return *player_; }
  // The level the copies' props act in now.
  void SetLevel(Map* level);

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
  PlayerOperation* player_ = nullptr;
  double fixedStep_ = 0.0;
};

}  // namespace tare::solver
