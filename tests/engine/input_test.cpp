#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace tare {
namespace {

InputEvent Pointer(InputEvent::Type type, float x, float y) {
  return {type, {x, y}, ""};
}
InputEvent Key(InputEvent::Type type, const char* key) {
  return {type, {0.f, 0.f}, key};
}
using T = InputEvent::Type;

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
  in.BeginFrame();
  ExpectSnapshot(in, {true, true, false});
  EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));

  in.Queue(Pointer(T::PointerMove, 30, 40));
  EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
  in.BeginFrame();
  ExpectSnapshot(in, {false, true, false});
  EXPECT_EQ(in.pointerPosition(), Vec2(30, 40));

  in.Queue(Pointer(T::PointerUp, 35, 45));
  in.BeginFrame();
  ExpectSnapshot(in, {false, false, true});
  EXPECT_EQ(in.pointerPosition(), Vec2(35, 45));
  in.BeginFrame();
  ExpectSnapshot(in, {false, false, false});
}

TEST(InputSnapshot, TapInOneFrameIsPressedHeldAndReleased) {
  Input in;
  in.Queue(Pointer(T::PointerDown, 5, 5));
  in.Queue(Pointer(T::PointerUp, 6, 7));
  in.Queue(Key(T::KeyDown, "M"));
  in.Queue(Key(T::KeyUp, "M"));
  in.BeginFrame();
  ExpectSnapshot(in, {true, true, true});
  EXPECT_EQ(in.pointerPosition(), Vec2(6, 7));
  EXPECT_TRUE(in.KeyDown("M"));
  EXPECT_TRUE(in.KeyHeld("M"));
  EXPECT_TRUE(in.KeyUp("M"));
  in.BeginFrame();
  ExpectSnapshot(in, {false, false, false});
  EXPECT_FALSE(in.KeyHeld("M") || in.KeyDown("M") || in.KeyUp("M"));
}

TEST(InputSnapshot, KeysAndStrayReleases) {
  Input in;
  in.Queue(Pointer(T::PointerUp, 1, 1));  // no press before it: not a release
  in.Queue(Key(T::KeyDown, "Escape"));
  in.BeginFrame();
  EXPECT_FALSE(in.pointerReleased());
  EXPECT_TRUE(in.KeyDown("Escape"));
  in.Queue(Key(T::KeyDown, "Escape"));  // auto-repeat
  in.BeginFrame();
  EXPECT_FALSE(in.KeyDown("Escape"));
  EXPECT_TRUE(in.KeyHeld("Escape"));
  in.Queue(Key(T::KeyUp, "Escape"));
  in.BeginFrame();
  EXPECT_TRUE(in.KeyUp("Escape"));
  EXPECT_FALSE(in.KeyHeld("Escape"));
}

}  // namespace
}  // namespace tare
