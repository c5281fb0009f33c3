#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace tare {

namespace {

bool InputContains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

void Remove(std::vector<std::string>& list, const std::string& key) {
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
}

}  // namespace

// The snapshot reports `held` as true on the press frame even when the
// release came in the same frame, so a tap (press and release between two
// frames) is seen as pressed, held and released at once. The physical state
// (pointerDown_, held_keys_) carries over to the next frame.
void Input::BeginFrame(Vec2 screenSize) {
  screen_ = screenSize;
  pressed_ = false;
  released_ = false;
  cancelled_ = false;
  down_.clear();
  up_.clear();
  size_t applied = 0;
  while (applied < queue_.size()) {
    const InputEvent& e = queue_[applied++];
    if (Filtered(e)) continue;
    const bool wasDown = pointerDown_;
    Apply(e);
    const bool devicePress = e.fromDevice && e.type == InputEvent::Type::PointerDown && !wasDown;
    if (devicePress && MoveFollows(applied)) break;
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));
  held_ = pointerDown_ || pressed_;
}

bool Input::Filtered(const InputEvent& e) const {
  if (!filter_ || e.unfiltered) return false;
  if (e.type == InputEvent::Type::KeyDown || e.type == InputEvent::Type::KeyUp) return false;
  return filter_(e);
}

// Whether the next pointer event from `from` on is a move: a press followed
// straight by its release is a tap and keeps its one frame.
bool Input::MoveFollows(size_t from) const {
  for (size_t i = from; i < queue_.size(); ++i) {
    const InputEvent::Type t = queue_[i].type;
    if (t == InputEvent::Type::KeyDown || t == InputEvent::Type::KeyUp) continue;
    return t == InputEvent::Type::PointerMove;
  }
  return false;
}

void Input::MoveTo(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  position_ =
      Vec2(std::clamp(p.x, 0.f, std::max(screen_.x, 0.f)), std::clamp(p.y, 0.f, std::max(screen_.y, 0.f)));
}

void Input::Apply(const InputEvent& e) {
  const bool other = pointerDown_ && e.pointer != owner_;
  switch (e.type) {
    case InputEvent::Type::PointerDown:
      if (pointerDown_) break;  // the pointer that is down keeps the drag
      MoveTo(e.position);
      pressed_ = true;
      pointerDown_ = true;
      owner_ = e.pointer;
      break;
    case InputEvent::Type::PointerMove:
      if (!other) MoveTo(e.position);
      break;
    case InputEvent::Type::PointerUp:
    case InputEvent::Type::PointerCancel:
      if (other) break;
      if (e.type == InputEvent::Type::PointerUp) MoveTo(e.position);
      if (!pointerDown_) break;  // a release only follows a press
      released_ = true;
      cancelled_ = e.type == InputEvent::Type::PointerCancel;
      pointerDown_ = false;
      break;
    case InputEvent::Type::KeyDown:
      if (InputContains(held_keys_, e.key)) break;  // auto-repeat is not a new press
      held_keys_.push_back(e.key);
      if (!InputContains(down_, e.key)) down_.push_back(e.key);
      break;
    case InputEvent::Type::KeyUp:
      if (!InputContains(held_keys_, e.key)) break;
      Remove(held_keys_, e.key);
      if (!InputContains(up_, e.key)) up_.push_back(e.key);
      break;
  }
}

bool Input::KeyDown(const std::string& key) const {
  return InputContains(down_, key);
}
bool Input::KeyUp(const std::string& key) const {
  return InputContains(up_, key);
}
// Like the pointer: true on the frame the key went down even if it came up too.
bool Input::KeyHeld(const std::string& key) const {
  return InputContains(held_keys_, key) || InputContains(down_, key);
}

}  // namespace tare
