#pragma once
// Moves made without dragging. Picking a prop up, carrying it to a partner or
// the scale and putting it back are played to the drag input as a finger
// would do them: a press on the prop, a straight walk of the pointer to the
// target over `carrySeconds` (one move a frame, as the driver's `drag`
// walks), a release. They go through the input snapshot, so the drag input,
// the scale and the contact protocol answer exactly as they do to a drag.
//
// Taps, with the "tap to move" option: a tap on a prop picks it up (its press
// picks it as ever; its release is held back, so the prop stays in hand,
// lifted, its partners aglow); then a tap on a partner or the scale carries
// it there, and a tap on anything else puts it back (on a button, the button
// is then pressed too). A press that travels further than `tapTravel` is a
// drag, as without the option.
//
// The keyboard and the screen reader use Pick, CarryTo and PutBack.
//
// While a prop is in hand or on its way, every other pointer event is kept
// out of the snapshot (Input::SetPointerFilter): a hovering mouse does not
// drag it. With the option off and nothing in hand no filter is installed,
// and the pointer is exactly what it is without this component.

#include <deque>
#include <optional>
#include <vector>

#include "engine/input/Input.h"
#include "game/core/Singleton.h"
#include "game/play/Prop.h"

namespace tare {

class MoveCarrier : public Singleton<MoveCarrier> {
  TARE_COMPONENT(MoveCarrier)
  float carrySeconds = 0.3f;  // the walk to a target
  float tapTravel = 30.f;     // reference pixels a tap's finger may travel

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Picks `prop` up as a press on it would; false when play takes no pick now
  // (a move under way, a finger down, the state not Start).
  bool Pick(Prop& prop);
  // Carries the prop in hand to `target` (the scale or a prop) as a drag
  // there would; false when nothing is in hand.
  bool CarryTo(Object& target);
  // Puts the prop in hand back, as a release where it is.
  bool PutBack();

  // A prop is in hand, picked by a tap, the keyboard or the screen reader.
  bool holding() const { return _phase == Phase::Holding; }
  // A pick, a hold, a carry or a put-back is under way.
  bool busy() const { return _phase != Phase::Idle; }
  Prop* held() const { return _held.get(); }
  // Where the prop in hand may be carried: its partners present (scene
  // order), then the scale. Empty when nothing is held.
  std::vector<Object*> Targets() const;

 private:
  enum class Phase { Idle, Picking, Holding, Walking, Releasing };
  struct Gesture {
    bool down = false;
    bool passed = false;  // went to the snapshot: a press made while idle
    bool moved = false;   // travelled beyond a tap
    int pointer = 0;
    Vec2 start{0.f};
  };

  bool Filter(const InputEvent& e);
  bool OnPress(const InputEvent& e);
  bool OnMove(const InputEvent& e);
  bool OnLift(const InputEvent& e);
  void SettleTapRelease();
  void Confirm();
  void KeepHolding();
  void Walk();
  void Tapped(Vec2 at);
  Object* TargetAt(Vec2 at) const;
  void InstallFilter();
  void Queue(InputEvent::Type type, Vec2 at);
  bool Travelled(Vec2 at) const;
  Vec2 PressPointOn(Prop& prop) const;

  Phase _phase = Phase::Idle;
  Gesture _gesture;
  std::optional<InputEvent> _heldRelease;  // a tap's release, until the pick is known
  std::optional<Vec2> _tap;                // a tap made while a prop is in hand
  std::optional<Vec2> _buttonTap;          // to press once the prop is back
  uint64_t _buttonTapAfter = 0;            // the frame the prop went back in
  Ref<Prop> _held;
  int _pointer = 0;        // the pointer that holds the prop
  uint64_t _queuedAt = 0;  // the frame the pick's press was queued in
  Vec2 _from{0.f}, _to{0.f};
  double _walked = 0;
  bool _arrived = false;
  bool _filtering = false;
};

}  // namespace tare
