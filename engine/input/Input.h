#pragma once
// The input snapshot (frame phase 1). Platforms and the driver queue events;
// each frame applies the queued events in order, then the game reads the
// snapshot: pressed/released this frame, held, position in screen pixels
// with the origin at the top-left.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tare {

struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
  Type type = Type::PointerMove;
  Vec2 position{0.f};
  std::string key;  // "M", "Escape" ...
};

class Input {
 public:
  void Queue(const InputEvent& e) { queue_.push_back(e); }
  // Phase 1: applies every queued event to this frame's snapshot.
  void BeginFrame();

  bool pointerPressed() const { return pressed_; }    // went down this frame
  bool pointerHeld() const { return held_; }          // down now (true on the press frame)
  bool pointerReleased() const { return released_; }  // went up this frame
  Vec2 pointerPosition() const { return position_; }

  bool KeyDown(const std::string& key) const;  // went down this frame
  bool KeyUp(const std::string& key) const;    // went up this frame
  bool KeyHeld(const std::string& key) const;

 private:
  void Apply(const InputEvent& e);
  std::vector<InputEvent> queue_;
  bool pressed_ = false, held_ = false, released_ = false;
  bool pointerDown_ = false;  // physically down after the last applied event
  Vec2 position_{0.f};
  std::vector<std::string> down_, up_, held_keys_;
};

}  // namespace tare
