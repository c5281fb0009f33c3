/*
 * Steps a World frame by frame and compares the frame numbers at which routines, delayed calls and
 * the game clock act. Runner's routines label their progress through Mark, which stores each label
 * with the current frame count, so timing becomes plain data to check. Step advances by 0.01 s a
 * frame, so a wait of 0.1 s is expected to end 10 frames after it began. Each case builds a fresh
 * World, which keeps frame numbers counting from 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using test::Step;

struct Runner : Component {
  TARE_COMPONENT(Runner)
  std::vector<std::pair<std::string, uint64_t>> marks;
  void Mark(const std::string& what) { marks.emplace_back(what, world().frameCount()); }

  Routine TwoWaits(double first, double second) {
    Mark("start");
    co_await Wait(first);
    Mark("first");
    co_await Wait(second);
    Mark("second");
  }
  Routine HideSelf() {
    Mark("before");
    co_await Wait(0.05);
    // The routine hides its own owner while it is running. The code up to the next co_await still
    // runs, so "same step" is recorded, but the wait after it is never resumed.
    object().SetActive(false);
    Mark("same step");
    co_await Wait(0.05);
    Mark("never");
  }
  Routine EveryFrame() {
    for (;;) {
      Mark("tick");
      co_await NextFrame();
    }
  }
};

TEST(Routines, RunToTheFirstWaitAtOnce) {
  World w;
  auto& r = w.CreateObject("R").Add<Runner>();
  r.StartRoutine(r.TwoWaits(0.1, 0.2));
  ASSERT_EQ(r.marks.size(), 1u);
  // StartRoutine itself runs the body up to its first wait. No frame has passed yet, so the mark
  // carries frame 0.
  EXPECT_EQ(r.marks[0], std::make_pair(std::string("start"), uint64_t(0)));
}

TEST(Routines, ResumeOnTheFrameTheWaitIsOver) {
  // Waits add up in double precision: 0.1 + 0.2 at 0.01 s steps must land on
  // frames 10 and 30, not one late through rounding.
  struct Case {
    double first, second;
    uint64_t firstFrame, secondFrame;
  };
  // A wait of 0.005 s is half a step, so it ends on frame 1. The zero wait after it still costs a
  // frame and ends on frame 2.
  const Case cases[] = {{0.1, 0.2, 10, 30}, {0.3, 0.7, 30, 100}, {0.005, 0.0, 1, 2}, {1.0, 0.01, 100, 101}};
  for (const Case& c : cases) {
    World w;
    auto& r = w.CreateObject("R").Add<Runner>();
    r.StartRoutine(r.TwoWaits(c.first, c.second));
    Step(w, 120);
    ASSERT_EQ(r.marks.size(), 3u) << c.first;
    EXPECT_EQ(r.marks[1].second, c.firstFrame) << c.first << "+" << c.second;
    EXPECT_EQ(r.marks[2].second, c.secondFrame) << c.first << "+" << c.second;
  }
}

TEST(Routines, NextFrameResumesEveryFrame) {
  World w;
  auto& r = w.CreateObject("R").Add<Runner>();
  r.StartRoutine(r.EveryFrame());
  Step(w, 3);
  // One mark from the start on frame 0, plus one for each of frames 1, 2 and 3.
  ASSERT_EQ(r.marks.size(), 4u);
  EXPECT_EQ(r.marks[3].second, 3u);
}

// Stepping by exactly NextDue lands each resume on its own frame.
TEST(Routines, NextDueIsTheTimeToTheNextResume) {
  World w;
  // Infinity means that no routine is waiting.
  EXPECT_TRUE(std::isinf(w.scheduler().NextDue()));
  auto& r = w.CreateObject("R").Add<Runner>();
  r.StartRoutine(r.TwoWaits(0.25, 1.5));
  EXPECT_DOUBLE_EQ(w.scheduler().NextDue(), 0.25);
  w.Frame(0.1);
  EXPECT_NEAR(w.scheduler().NextDue(), 0.15, 1e-9);
  w.Frame(w.scheduler().NextDue());
  ASSERT_EQ(r.marks.size(), 2u);
  // The second wait counts from the frame in which the first ended, so the full 1.5 s remain.
  EXPECT_NEAR(w.scheduler().NextDue(), 1.5, 1e-9);
  w.Frame(w.scheduler().NextDue());
  EXPECT_EQ(r.marks.size(), 3u);
  EXPECT_TRUE(std::isinf(w.scheduler().NextDue()));
  r.StartRoutine(r.EveryFrame());
  EXPECT_EQ(w.scheduler().NextDue(), 0.0);
}

TEST(Routines, StopWhenTheOwnerIsHiddenOrDestroyed) {
  for (bool destroy : {false, true}) {
    World w;
    Object& parent = w.CreateObject("P");
    Object& o = w.CreateObject("R", &parent);
    auto& r = o.Add<Runner>();
    r.StartRoutine(r.TwoWaits(0.1, 0.1));
    auto* marks = &r.marks;
    Step(w, 5);
    if (destroy) {
      w.Destroy(o);
      Step(w, 30);
      EXPECT_EQ(w.scheduler().size(), 0u);
      continue;
    }
    parent.SetActive(false);  // hiding an ancestor hides the owner
    // Hiding removes the routine at once, with no frame in between.
    EXPECT_EQ(w.scheduler().CountFor(r), 0u);
    parent.SetActive(true);
    Step(w, 30);
    // Stopped on frame 5, before its first wait could end on frame 10, so only "start" was
    // recorded.
    EXPECT_EQ(marks->size(), 1u) << "a stopped routine stays stopped";
  }
}

TEST(Routines, HidingItsOwnObjectFinishesTheCurrentStepOnly) {
  World w;
  Object& o = w.CreateObject("R");
  auto& r = o.Add<Runner>();
  r.StartRoutine(r.HideSelf());
  Step(w, 20);
  o.SetActive(true);
  Step(w, 20);
  std::vector<std::string> names;
  for (auto& m : r.marks) names.push_back(m.first);
  EXPECT_EQ(names, (std::vector<std::string>{"before", "same step"}));
}

TEST(Routines, CannotStartOnAHiddenObject) {
  World w;
  Object& o = w.CreateObject("R");
  auto& r = o.Add<Runner>();
  o.SetActive(false);
  testing::internal::CaptureStderr();
  // Calling TwoWaits only creates the routine. A refused start returns id 0 and runs none of the
  // body, which is why marks stays empty below.
  EXPECT_EQ(r.StartRoutine(r.TwoWaits(0.1, 0.1)), 0u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("hidden"), std::string::npos);
  EXPECT_TRUE(r.marks.empty());
}

TEST(DelayedCalls, RunWhenDueAndDieWithTheirOwner) {
  World w;
  Object& o = w.CreateObject("R");
  auto& r = o.Add<Runner>();
  int calls = 0;
  r.CallLater(0.2, [&] { ++calls; });
  Step(w, 19);
  EXPECT_EQ(calls, 0);
  Step(w, 1);
  EXPECT_EQ(calls, 1);
  r.CallLater(0.2, [&] { ++calls; });
  // Hiding and showing again without a frame between them is enough to drop the pending call.
  o.SetActive(false);
  o.SetActive(true);
  Step(w, 40);
  EXPECT_EQ(calls, 1);
}

TEST(Clock, TimeScaleStopsGameTimeButNotUnscaledTime) {
  World w;
  auto& r = w.CreateObject("R").Add<Runner>();
  r.StartRoutine(r.TwoWaits(0.1, 0.1));
  w.clock().timeScale = 0.f;
  Step(w, 50);
  EXPECT_EQ(r.marks.size(), 1u);
  EXPECT_NEAR(w.clock().unscaledTime, 0.5, 1e-9);
  // Exact comparison works here because a scale of 0 adds exactly 0 each frame.
  EXPECT_EQ(w.clock().time, 0.0);
  w.clock().timeScale = 1.f;
  Step(w, 10);
  EXPECT_EQ(r.marks.size(), 2u);
}

}  // namespace
}  // namespace tare
