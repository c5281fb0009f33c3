#include "game/access/KeyboardPlay.h"

#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "game/access/AccessLocal.h"
#include "game/access/MoveCarrier.h"
#include "game/feedback/Cues.h"

namespace tare {

namespace {

// An item off the arrow's line counts this much more than one along it.
constexpr float kKeyboardAcross = 2.f;

}  // namespace

void KeyboardPlay::OnFrame() {
  AccessTree* tree = AccessTree::Instance(world()).get();
  _items = tree ? tree->Items() : std::vector<AccessItem>{};
  const Input& input = world().input();
  MoveCarrier* carrier = MoveCarrier::Instance(world()).get();
  // The finger is back (a press of the carrier's own is the keyboard's).
  if (input.pointerPressed() && !(carrier && carrier->busy())) _ring = false;
  FollowTheHand();
  const bool shift = input.KeyHeld("Shift");
  if (input.KeyDown("Tab")) Step(shift ? -1 : 1);
  if (input.KeyDown("Right")) Towards({1.f, 0.f});
  if (input.KeyDown("Left")) Towards({-1.f, 0.f});
  if (input.KeyDown("Down")) Towards({0.f, 1.f});
  if (input.KeyDown("Up")) Towards({0.f, -1.f});
  if (input.KeyDown("Enter") || input.KeyDown("Space")) ActivateFocus();
  if (input.KeyDown("Escape") && carrier) {
    _ring = true;
    carrier->PutBack();
  }
}

bool KeyboardPlay::Focus(Object& object) {
  if (AccessTree* tree = AccessTree::Instance(world()).get()) _items = tree->Items();
  if (IndexOf(ObjRef(object)) < 0) return false;
  _focus = ObjRef(object);
  _ring = true;
  return true;
}

bool KeyboardPlay::Activate(Object& object) {
  if (!Focus(object)) return false;
  ActivateFocus();
  return true;
}

// Once a prop is in hand the focus goes to its first target; once it is
// down again, back to it (shown again when it can be picked once more: a
// focus that is no item now is kept for when it is one).
void KeyboardPlay::FollowTheHand() {
  MoveCarrier* carrier = MoveCarrier::Instance(world()).get();
  const bool holding = carrier && carrier->holding();
  if (holding && !_wasHolding) {
    _lastHeld = carrier->held() ? ObjRef(carrier->held()->object()) : ObjRef();
    for (const AccessItem& item : _items)
      if (_ring && item.role == AccessItem::Role::Target) {
        _focus = item.object;
        break;
      }
  }
  if (!holding && _wasHolding && _ring && _lastHeld) _focus = _lastHeld;
  _wasHolding = holding;
}

int KeyboardPlay::IndexOf(const ObjRef& o) const {
  if (!o) return -1;
  for (size_t i = 0; i < _items.size(); ++i)
    if (_items[i].object == o) return int(i);
  return -1;
}

// The first key shows the ring where the focus is (the first item if none).
void KeyboardPlay::Step(int direction) {
  if (_items.empty()) return;
  const int at = IndexOf(_focus);
  const int n = int(_items.size());
  if (at < 0)
    _focus = _items[direction > 0 ? 0 : size_t(n - 1)].object;
  else if (_ring)
    _focus = _items[size_t((at + direction + n) % n)].object;
  _ring = true;
}

// The item nearest along the arrow, beside it counting double; none that way
// goes round the order as Tab does.
void KeyboardPlay::Towards(Vec2 direction) {
  const int at = IndexOf(_focus);
  if (at < 0 || !_ring) {
    Step(1);
    return;
  }
  const Vec2 from = _items[size_t(at)].rect.center();
  float best = std::numeric_limits<float>::max();
  int found = -1;
  for (size_t i = 0; i < _items.size(); ++i) {
    if (int(i) == at) continue;
    const Vec2 d = _items[i].rect.center() - from;
    const float along = glm::dot(d, direction);
    if (along <= 0.f) continue;
    const float across = std::fabs(d.x * direction.y - d.y * direction.x);
    const float score = along + kKeyboardAcross * across;
    if (score < best) best = score, found = int(i);
  }
  if (found < 0) {
    Step(direction.x + direction.y > 0.f ? 1 : -1);
    return;
  }
  _focus = _items[size_t(found)].object;
}

void KeyboardPlay::ActivateFocus() {
  const int at = IndexOf(_focus);
  if (at < 0 || !_ring) {
    Step(1);
    return;
  }
  const AccessItem& item = _items[size_t(at)];
  Object* o = item.object.get();
  MoveCarrier* carrier = MoveCarrier::Instance(world()).get();
  if (!o) return;
  switch (item.role) {
    case AccessItem::Role::Prop:
      if (carrier)
        if (Prop* p = o->Get<Prop>()) carrier->Pick(*p);
      break;
    case AccessItem::Role::Held:
      if (carrier) carrier->PutBack();
      break;
    case AccessItem::Role::Target:
      if (carrier) carrier->CarryTo(*o);
      break;
    case AccessItem::Role::Button:
    case AccessItem::Role::Switch:
      if (Button* b = o->Get<Button>()) b->Click();
      break;
  }
}

}  // namespace tare
