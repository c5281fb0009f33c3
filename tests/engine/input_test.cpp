/*
 * Checks how queued pointer and key events become the per-frame snapshot that a game reads. Events
 * go in through Queue, BeginFrame applies them against a screen size, and the accessors then
 * answer the same until the next BeginFrame. Each test therefore queues, begins a frame and only
 * then looks. The cases cover taps inside one frame, device drags spread over two frames,
 * ownership by one pointer, cancels, and positions that are off the screen or not finite.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/input/Input.h"

namespace tare {
namespace {

const Vec2 kScreen(1080, 1920);

// Leaves fromDevice at its default; the tests that depend on it set it on their own copy of the
// event.
InputEvent Pointer(InputEvent::Type type, float x, float y, int pointer = 0) {
  return {type, {x, y}, "", pointer};
}
InputEvent Key(InputEvent::Type type, const char* key) {
  return {type, {0.f, 0.f}, key};
}
using T = InputEvent::Type;

// Pressed and released are edges that last one frame, while held is a state that carries over.
// They are independent: a tap within one frame sets all three.
struct Snapshot {
  bool pressed, held, released;
};

void ExpectSnapshot(const Input& in, Snapshot want) {
  EXPECT_EQ(in.pointerPressed(), want.pressed);
  EXPECT_EQ(in.pointerHeld(), want.held);
  EXPECT_EQ(in.pointerReleased(), want.released);
}

TEST(InputSnapshot, EventsApplyOnlyAtTheNextFrame) {
  Input in;
  in.Queue(Pointer(T::PointerDown, 10, 20));
  ExpectSnapshot(in, {false, false, false});
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {true, true, false});
  EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));

  in.Queue(Pointer(T::PointerMove, 30, 40));
  EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {false, true, false});
  EXPECT_EQ(in.pointerPosition(), Vec2(30, 40));

  in.Queue(Pointer(T::PointerUp, 35, 45));
  in.BeginFrame(kScreen);
  // Held is already false in the frame of the lift, because the press was shown in an earlier
  // frame. The position is the lift's own.
  ExpectSnapshot(in, {false, false, true});
  EXPECT_EQ(in.pointerPosition(), Vec2(35, 45));
  // A frame without events still matters: it clears the released edge.
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {false, false, false});
}

// Held reads true here although the finger is up again by the end of the frame, so code that polls
// only the held state still notices a quick tap. The position is the later one, the lift's.
TEST(InputSnapshot, TapInOneFrameIsPressedHeldAndReleased) {
  Input in;
  in.Queue(Pointer(T::PointerDown, 5, 5));
  in.Queue(Pointer(T::PointerUp, 6, 7));
  in.Queue(Key(T::KeyDown, "M"));
  in.Queue(Key(T::KeyUp, "M"));
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {true, true, true});
  EXPECT_EQ(in.pointerPosition(), Vec2(6, 7));
  EXPECT_TRUE(in.KeyDown("M"));
  EXPECT_TRUE(in.KeyHeld("M"));
  EXPECT_TRUE(in.KeyUp("M"));
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {false, false, false});
  EXPECT_FALSE(in.KeyHeld("M") || in.KeyDown("M") || in.KeyUp("M"));
}

// A slow frame can gather a whole quick drag from a mouse or a finger: the
// press is seen alone first, where it went down (the pick is made there), and
// the moves and the lift at the next frame. Driver events and a device's tap
// keep their one frame.
TEST(InputSnapshot, ADevicePressGatheredWithItsDragIsSeenAloneFirst) {
  // Queues the same six events for both runs, so fromDevice alone accounts for the different
  // outcomes.
  auto queueDrag = [](Input& in, bool device) {
    for (InputEvent e : {Pointer(T::PointerMove, 10, 20), Pointer(T::PointerDown, 10, 20), Key(T::KeyDown, "M"),
                         Pointer(T::PointerMove, 300, 400), Pointer(T::PointerMove, 500, 600),
                         Pointer(T::PointerUp, 500, 600)}) {
      e.fromDevice = device;
      in.Queue(e);
    }
  };
  Input device;
  queueDrag(device, true);
  device.BeginFrame(kScreen);
  // This frame stops after the press at (10, 20). The four events behind it, from the M key to the
  // lift, stay queued in order, which is why pending() is true.
  ExpectSnapshot(device, {true, true, false});
  EXPECT_EQ(device.pointerPosition(), Vec2(10, 20));
  EXPECT_TRUE(device.pending());
  device.BeginFrame(kScreen);
  ExpectSnapshot(device, {false, false, true});
  EXPECT_EQ(device.pointerPosition(), Vec2(500, 600));
  // KeyDown holds only in the frame that applies the event, so this shows that the key waited
  // behind the press and did not overtake it.
  EXPECT_TRUE(device.KeyDown("M"));
  EXPECT_FALSE(device.pending());

  Input driver;
  queueDrag(driver, false);
  driver.BeginFrame(kScreen);
  ExpectSnapshot(driver, {true, true, true});
  EXPECT_EQ(driver.pointerPosition(), Vec2(500, 600));
  EXPECT_FALSE(driver.pending());

  // With no move between press and lift there is no drag to separate, so even device events finish
  // in one frame.
  Input tap;
  for (InputEvent e : {Pointer(T::PointerDown, 5, 5), Pointer(T::PointerUp, 5, 5)}) {
    e.fromDevice = true;
    tap.Queue(e);
  }
  tap.BeginFrame(kScreen);
  ExpectSnapshot(tap, {true, true, true});
  EXPECT_FALSE(tap.pending());
}

TEST(InputSnapshot, KeysAndStrayReleases) {
  Input in;
  in.Queue(Pointer(T::PointerUp, 1, 1));  // no press before it: not a release
  in.Queue(Key(T::KeyDown, "Escape"));
  in.BeginFrame(kScreen);
  EXPECT_FALSE(in.pointerReleased());
  EXPECT_TRUE(in.KeyDown("Escape"));
  in.Queue(Key(T::KeyDown, "Escape"));  // auto-repeat
  in.BeginFrame(kScreen);
  // A repeated key down without a key up between gives no second edge; the key just stays held.
  EXPECT_FALSE(in.KeyDown("Escape"));
  EXPECT_TRUE(in.KeyHeld("Escape"));
  in.Queue(Key(T::KeyUp, "Escape"));
  in.BeginFrame(kScreen);
  EXPECT_TRUE(in.KeyUp("Escape"));
  EXPECT_FALSE(in.KeyHeld("Escape"));
}

// The pointer that went down owns the snapshot until it lifts: a second
// finger (or a press whose lift was lost) neither presses, moves nor lifts.
TEST(InputSnapshot, OnePointerOwnsThePressUntilItLifts) {
  Input in;
  in.Queue(Pointer(T::PointerDown, 100, 100, 1));
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {true, true, false});

  const struct {
    InputEvent event;
    const char* what;
  } ignored[] = {
      {Pointer(T::PointerDown, 500, 500, 2), "a second finger's press"},
      {Pointer(T::PointerMove, 600, 600, 2), "its move"},
      {Pointer(T::PointerUp, 600, 600, 2), "its lift"},
      {Pointer(T::PointerCancel, 600, 600, 2), "its cancel"},
      {Pointer(T::PointerDown, 700, 700, 1), "a press of the same finger while it is down"},
  };
  // All rows run on one Input with pointer 1 still down, so each must leave the state intact for
  // the next. The position staying at (100, 100) shows that ignored events do not move the pointer
  // either.
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.what);
    in.Queue(c.event);
    in.BeginFrame(kScreen);
    ExpectSnapshot(in, {false, true, false});
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 100));
  }
  in.Queue(Pointer(T::PointerMove, 110, 120, 1));
  in.Queue(Pointer(T::PointerUp, 130, 140, 1));
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {false, false, true});
  EXPECT_EQ(in.pointerPosition(), Vec2(130, 140));

  in.Queue(Pointer(T::PointerDown, 50, 60, 2));  // once lifted, any finger may press
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {true, true, false});
  EXPECT_EQ(in.pointerPosition(), Vec2(50, 60));
}

TEST(InputSnapshot, ACancelledPointerEndsThePressLikeALift) {
  Input in;
  in.Queue(Pointer(T::PointerDown, 10, 10));
  in.BeginFrame(kScreen);
  // The cancel carries (0, 0), which must not become the pointer's position.
  in.Queue(Pointer(T::PointerCancel, 0, 0));
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {false, false, true});
  EXPECT_TRUE(in.pointerCancelled());
  EXPECT_EQ(in.pointerPosition(), Vec2(10, 10));  // where the pointer last was
  in.Queue(Pointer(T::PointerCancel, 40, 40));    // nothing is down: no release
  in.BeginFrame(kScreen);
  ExpectSnapshot(in, {false, false, false});
  EXPECT_FALSE(in.pointerCancelled());
  in.Queue(Pointer(T::PointerDown, 10, 10));
  in.Queue(Pointer(T::PointerUp, 10, 10));
  in.BeginFrame(kScreen);
  // The flag belongs to the frame of a cancel, so a later ordinary lift must not report it.
  EXPECT_FALSE(in.pointerCancelled());
}

// Finite positions are clamped on each axis, so (2000, -1) becomes (1080, 0). If either coordinate
// is infinite or NaN the whole position is dropped: (5, -inf) keeps the earlier (100, 200) and
// does not take the 5.
TEST(InputSnapshot, PositionsStayOnTheScreen) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Vec2 sent, seen;
  } cases[] = {
      {{-50, 300}, {0, 300}}, {{2000, -1}, {1080, 0}}, {{1e30f, 1e30f}, {1080, 1920}},
      {{inf, 5}, {100, 200}}, {{nan, 5}, {100, 200}},  {{5, -inf}, {100, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sent.x << ", " << c.sent.y);
    Input in;
    // Gives the pointer a known valid position first, so that a dropped one has something
    // recognisable to fall back to.
    in.Queue(Pointer(T::PointerMove, 100, 200));
    in.Queue(Pointer(T::PointerDown, c.sent.x, c.sent.y));
    in.BeginFrame(kScreen);
    // The press counts even when its position is dropped.
    EXPECT_TRUE(in.pointerPressed());
    EXPECT_EQ(in.pointerPosition(), c.seen);
  }
}

}  // namespace
}  // namespace tare
