#pragma once
// The keyboard plays the whole game: Tab and Shift+Tab go through the items
// of the screen (game/access/AccessTree.h: props, or the prop in hand and
// where it may go, then the buttons), the arrows go to the nearest item that
// way, Enter or Space picks the prop in focus up, carries the one in hand to
// the target in focus (MoveCarrier) or presses the button in focus, and
// Escape puts the prop in hand back. The focus is drawn as a ring
// (game/access/FocusRing.h) from the first key on, until the pointer is used.
//
// The screen reader of the browser page moves the same focus and activates
// the same items (Focus, Activate). Other keys (the developer's M) are left
// alone.

#include "engine/scene/Scene.h"
#include "game/access/AccessTree.h"

namespace tare {

class KeyboardPlay : public Component {
  TARE_COMPONENT(KeyboardPlay)
  void OnFrame() override;

  // The item in focus (empty when none), and whether the ring shows it.
  ObjRef focus() const { return _focus; }
  bool ringShown() const { return _ring; }
  // The items as this frame's keys saw them.
  const std::vector<AccessItem>& items() const { return _items; }
  // Focus `object` when it is an item now; shows the ring.
  bool Focus(Object& object);
  // What Enter does on `object` (when it is an item now).
  bool Activate(Object& object);

 private:
  void Step(int direction);
  void Towards(Vec2 direction);
  void ActivateFocus();
  void FollowTheHand();
  int IndexOf(const ObjRef& o) const;
  ObjRef _focus;
  bool _ring = false;
  bool _wasHolding = false;
  ObjRef _lastHeld;
  std::vector<AccessItem> _items;
};

}  // namespace tare
