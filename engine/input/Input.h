#pragma once
// The input snapshot (frame phase 1). Platforms and the driver queue events;
// each frame applies the queued events in order, then the game reads the
// snapshot: pressed/released this frame, held, position in screen pixels
// with the origin at the top-left.
//
// One pointer at a time: the pointer that goes down owns the snapshot until
// it lifts. While it is down, presses of other pointers (a second finger, or
// a press whose lift was lost) are ignored, and so are their moves and lifts.
// A cancel (the platform took the pointer away: touchcancel, the window lost
// focus) ends the press like a lift where the pointer last was, but clicks
// nothing (pointerCancelled). Positions are clamped to the screen;
// an event with a position that is not finite keeps the last position.
//
// A pointer filter (SetPointerFilter) sees each pointer event before it
// applies and may keep it out of the snapshot: a game can take gestures over
// (taps that carry a prop instead of a drag) and queue the events it means
// in their place, marked `unfiltered`.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tare {

struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown, KeyUp };
  Type type = Type::PointerMove;
  Vec2 position{0.f};
  std::string key;  // "M", "Escape" ...
  int pointer = 0;  // which finger (0: the mouse or the driver)
  // From a real mouse or touch screen. Such a press is seen alone in its
  // frame when the pointer moves on before the next one, so the pick is made
  // where the finger went down even when a slow frame gathers a whole quick
  // drag. Driver events keep "everything queued applies at the next frame".
  bool fromDevice = false;
  // Queued by the pointer filter's owner in place of what it took: never
  // offered to the filter.
  bool unfiltered = false;
};

// True keeps the event out of the snapshot. It must not queue events itself
// (they would apply in the same frame); its owner queues them later.
using PointerFilter = std::function<bool(const InputEvent&)>;

class Input {
 public:
  void Queue(const InputEvent& e) { queue_.push_back(e); }
  // Phase 1: applies the queued events to this frame's snapshot, with
  // positions clamped to a screen of this size (in pixels). Every event
  // applies, except that the moves and the rest that follow a device's press
  // wait for the next frame (see InputEvent::fromDevice).
  void BeginFrame(Vec2 screenSize);

  bool pointerPressed() const { return pressed_; }      // went down this frame
  bool pointerHeld() const { return held_; }            // down now (true on the press frame)
  bool pointerReleased() const { return released_; }    // went up this frame
  bool pointerCancelled() const { return cancelled_; }  // the release this frame was a cancel
  Vec2 pointerPosition() const { return position_; }

  bool pending() const { return !queue_.empty(); }  // events wait for the next frame

  // One filter at a time; an empty one lets every event through.
  void SetPointerFilter(PointerFilter filter) { filter_ = std::move(filter); }
  bool filtered() const { return static_cast<bool>(filter_); }

  bool KeyDown(const std::string& key) const;  // went down this frame
  bool KeyUp(const std::string& key) const;    // went up this frame
  bool KeyHeld(const std::string& key) const;

 private:
  void Apply(const InputEvent& e);
  void MoveTo(Vec2 p);
  bool MoveFollows(size_t from) const;
  bool Filtered(const InputEvent& e) const;
  std::vector<InputEvent> queue_;
  PointerFilter filter_;
  bool pressed_ = false, held_ = false, released_ = false, cancelled_ = false;
  bool pointerDown_ = false;  // physically down after the last applied event
  int owner_ = 0;             // the pointer that is down
  Vec2 position_{0.f};
  Vec2 screen_{0.f};
  std::vector<std::string> down_, up_, held_keys_;
};

}  // namespace tare
