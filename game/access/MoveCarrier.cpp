#include "game/access/MoveCarrier.h"

#include <algorithm>

#include "game/access/AccessLocal.h"
#include "game/access/AccessOptions.h"

namespace tare {

namespace {

// Where a pick may press on a prop: its centre first, then a grid over its
// box on screen (the first point at which the prop itself is the nearest).
constexpr int kCarrierPressGrid = 5;
// The walk counts as there within this share of its length (float steps).
constexpr float kCarrierArrival = 1e-4f;

}  // namespace

void MoveCarrier::Declare(Fields& f) {
  Singleton<MoveCarrier>::Declare(f);
  f("carrySeconds", carrySeconds);
  f("tapTravel", tapTravel);
}

// A tap's release waits for the pick to be known; then a pick, a hold or a
// walk advances; a button a tap asked for is pressed once the prop is back.
void MoveCarrier::OnLateFrame() {
  SettleTapRelease();
  if (_phase == Phase::Picking) Confirm();
  if (_phase == Phase::Holding) KeepHolding();
  if (_phase == Phase::Walking) Walk();
  if (_phase == Phase::Idle && _buttonTap && world().frameCount() > _buttonTapAfter) {
    _pointer = 0;
    Queue(InputEvent::Type::PointerDown, *_buttonTap);
    Queue(InputEvent::Type::PointerUp, *_buttonTap);
    _buttonTap.reset();
  }
  InstallFilter();
}

// The pointer is never left down in the snapshot for a hold nobody finishes.
void MoveCarrier::OnDisable() {
  if (_phase != Phase::Idle && world().input().pointerHeld())
    Queue(InputEvent::Type::PointerUp, world().input().pointerPosition());
  _phase = Phase::Idle;
  _held = nullptr;
  _heldRelease.reset();
  _tap.reset();
  _buttonTap.reset();
  _gesture = Gesture{};
  if (_filtering) world().input().SetPointerFilter(nullptr);
  _filtering = false;
}

void MoveCarrier::OnDestroy() {
  if (_filtering) world().input().SetPointerFilter(nullptr);
  _filtering = false;
}

bool MoveCarrier::Pick(Prop& prop) {
  if (_phase != Phase::Idle || _gesture.down || _heldRelease) return false;
  if (world().input().pointerHeld() || !access::InPlay(world())) return false;
  if (!prop.isCanMove || !prop.object().activeInHierarchy()) return false;
  _pointer = 0;
  Queue(InputEvent::Type::PointerDown, PressPointOn(prop));
  _held = &prop;
  _phase = Phase::Picking;
  _queuedAt = world().frameCount();
  InstallFilter();  // at once: a hover before the next frame must not move it
  return true;
}

// The pointer goes from where it holds the prop to where the prop's own
// point reaches the target's, so an off-centre tap still lands it there.
bool MoveCarrier::CarryTo(Object& target) {
  if (_phase != Phase::Holding || !_held) return false;
  Vec2 heldAt, targetAt;
  if (!ObjectScreenPoint(world(), _held->object(), &heldAt) || !ObjectScreenPoint(world(), target, &targetAt))
    return false;
  _from = world().input().pointerPosition();
  _to = targetAt + (_from - heldAt);
  _walked = 0;
  _arrived = false;
  _phase = Phase::Walking;
  return true;
}

bool MoveCarrier::PutBack() {
  if (_phase != Phase::Holding) return false;
  Queue(InputEvent::Type::PointerUp, world().input().pointerPosition());
  _phase = Phase::Idle;
  _held = nullptr;
  return true;
}

std::vector<Object*> MoveCarrier::Targets() const {
  std::vector<Object*> out;
  const Prop* held = _held.get();
  if (_phase != Phase::Holding || !held) return out;
  out = held->PartnersPresent();
  if (ElectronicScale* scale = access::Scale(world()); scale && scale->object().activeInHierarchy())
    out.push_back(&scale->object());
  return out;
}

// ---------------------------------------------------------------- the pointer filter

bool MoveCarrier::Filter(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::PointerDown:
      return OnPress(e);
    case InputEvent::Type::PointerMove:
      return OnMove(e);
    case InputEvent::Type::PointerUp:
    case InputEvent::Type::PointerCancel:
      return OnLift(e);
    default:
      return false;
  }
}

// A press made while idle goes to the snapshot as ever (it picks, presses a
// button); one made while a prop is in hand or on its way is this
// component's own.
bool MoveCarrier::OnPress(const InputEvent& e) {
  if (_gesture.down) return !_gesture.passed;  // a second finger goes where the first went
  _gesture = Gesture{true, _phase == Phase::Idle && !_heldRelease, false, e.pointer, e.position};
  return !_gesture.passed;
}

bool MoveCarrier::OnMove(const InputEvent& e) {
  if (!_gesture.down) return _phase != Phase::Idle;  // a hover: kept from a prop in hand
  if (e.pointer == _gesture.pointer && Travelled(e.position)) _gesture.moved = true;
  return !_gesture.passed;
}

// A tap's release is held back while idle (it may have picked a prop up); a
// tap made while a prop is in hand says where it goes.
bool MoveCarrier::OnLift(const InputEvent& e) {
  if (!_gesture.down || e.pointer != _gesture.pointer) return _phase != Phase::Idle;
  _gesture.down = false;
  const bool tap = e.type == InputEvent::Type::PointerUp && !_gesture.moved && !Travelled(e.position);
  if (_gesture.passed) {
    if (!tap || _phase != Phase::Idle || !AccessOptions::Of(world()).tapToMove()) return false;
    _heldRelease = e;
    return true;
  }
  if (tap && _phase == Phase::Holding) _tap = _gesture.start;
  return true;
}

bool MoveCarrier::Travelled(Vec2 at) const {
  return glm::length(at - _gesture.start) > tapTravel * access::UiScale(world());
}

// ---------------------------------------------------------------- phases

// The tap picked a prop up: it stays in hand. Otherwise its release goes to
// the snapshot now, one frame late (a button it was on is clicked then).
void MoveCarrier::SettleTapRelease() {
  if (!_heldRelease) return;
  InputEvent release = *_heldRelease;
  _heldRelease.reset();
  PlayerOperation* player = access::Player(world());
  Prop* picked = player ? player->prop.get() : nullptr;
  if (_phase == Phase::Idle && picked && player->pickedThisPress() && picked->isCanMove &&
      GameState::Of(world()).IsStateStart()) {
    _phase = Phase::Holding;
    _held = picked;
    _pointer = release.pointer;
    return;
  }
  release.unfiltered = true;
  world().input().Queue(release);
}

// The pick's press applied in a later frame than it was queued in.
void MoveCarrier::Confirm() {
  if (world().frameCount() <= _queuedAt) return;
  Prop* picked = access::Held(world());
  if (picked && picked == _held.get()) {
    _phase = Phase::Holding;
    return;
  }
  if (world().input().pointerHeld()) Queue(InputEvent::Type::PointerUp, world().input().pointerPosition());
  _phase = Phase::Idle;
  _held = nullptr;
}

// The hold ends with the prop gone from the hand (a level set up again) or
// play stopped; a tap decides where it goes.
void MoveCarrier::KeepHolding() {
  Prop* inHand = access::Held(world());
  if (!_held || inHand != _held.get() || !GameState::Of(world()).IsStateStart()) {
    if (world().input().pointerHeld()) Queue(InputEvent::Type::PointerUp, world().input().pointerPosition());
    _phase = Phase::Idle;
    _held = nullptr;
    _tap.reset();
    return;
  }
  if (!_tap) return;
  const Vec2 at = *_tap;
  _tap.reset();
  Tapped(at);
}

void MoveCarrier::Walk() {
  if (_arrived) {
    Queue(InputEvent::Type::PointerUp, _to);
    _phase = Phase::Idle;
    _held = nullptr;
    return;
  }
  _walked += world().clock().deltaTime;
  float t = carrySeconds > 0.f ? float(_walked / double(carrySeconds)) : 1.f;
  if (t >= 1.f - kCarrierArrival) t = 1.f, _arrived = true;
  Queue(InputEvent::Type::PointerMove, _from + (_to - _from) * t);
}

// A partner or the scale under the tap takes the prop; a button under it is
// pressed once the prop is back; anywhere else the prop goes back.
void MoveCarrier::Tapped(Vec2 at) {
  if (Object* target = TargetAt(at)) {
    CarryTo(*target);
    return;
  }
  const bool onButton = ButtonAt(world(), at) != nullptr;
  PutBack();
  if (onButton) {
    _buttonTap = at;
    _buttonTapAfter = world().frameCount();
  }
}

// The prop the finger would pick there when it is a target (or lies on the
// scale, a target then); else the target whose box on screen holds the
// point, the nearest centre first. The prop in hand is never its own target.
Object* MoveCarrier::TargetAt(Vec2 at) const {
  const std::vector<Object*> targets = Targets();
  ElectronicScale* scale = access::Scale(world());
  Object* scaleObject = scale ? &scale->object() : nullptr;
  auto isTarget = [&](Object* o) { return std::find(targets.begin(), targets.end(), o) != targets.end(); };
  PlayerOperation* player = access::Player(world());
  if (Prop* p = PlayerOperation::PropUnder(world(), player ? player->camera() : nullptr, at)) {
    if (p == _held.get()) return nullptr;
    if (isTarget(&p->object())) return &p->object();
    if (p->isOnScale && isTarget(scaleObject)) return scaleObject;
  }
  Object* best = nullptr;
  float bestDistance = 0.f;
  for (Object* o : targets) {
    Rect box;
    Vec2 centre;
    if (!access::ScreenBox(world(), *o, &box) || !box.Contains(at) ||
        !ObjectScreenPoint(world(), *o, &centre))
      continue;
    const float d = glm::length(centre - at);
    if (!best || d < bestDistance) best = o, bestDistance = d;
  }
  return best;
}

// ---------------------------------------------------------------- helpers

void MoveCarrier::InstallFilter() {
  const bool want = enabled() && (AccessOptions::Of(world()).tapToMove() || _phase != Phase::Idle ||
                                  _gesture.down || _heldRelease.has_value());
  if (want == _filtering) return;
  _filtering = want;
  if (!want) {
    world().input().SetPointerFilter(nullptr);
    return;
  }
  _gesture = Gesture{};
  Ref<MoveCarrier> self(this);
  world().input().SetPointerFilter([self](const InputEvent& e) {
    MoveCarrier* carrier = self.get();
    return carrier && carrier->Filter(e);
  });
}

void MoveCarrier::Queue(InputEvent::Type type, Vec2 at) {
  InputEvent e;
  e.type = type;
  e.position = at;
  e.pointer = _pointer;
  e.unfiltered = true;
  world().input().Queue(e);
}

Vec2 MoveCarrier::PressPointOn(Prop& prop) const {
  Vec2 centre{0.f};
  ObjectScreenPoint(world(), prop.object(), &centre);
  PlayerOperation* player = access::Player(world());
  const Camera* camera = player ? player->camera() : nullptr;
  if (PlayerOperation::PropUnder(world(), camera, centre) == &prop) return centre;
  Rect box;
  if (!access::ScreenBox(world(), prop.object(), &box)) return centre;
  for (int y = 0; y < kCarrierPressGrid; ++y)
    for (int x = 0; x < kCarrierPressGrid; ++x) {
      const Vec2 at{box.x + box.w * (float(x) + 0.5f) / kCarrierPressGrid,
                    box.y + box.h * (float(y) + 0.5f) / kCarrierPressGrid};
      if (PlayerOperation::PropUnder(world(), camera, at) == &prop) return at;
    }
  return centre;
}

}  // namespace tare
