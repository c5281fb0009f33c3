/*
 * Runs tweens inside a World and checks the frame of every setter call, the values written and
 * when completion callbacks fire. Rig holds the World, a target object and that World's tween
 * manager, and its Track builds a linear float tween whose setter logs the frame into a Value.
 * World::Frame advances the tweens, so the tests mostly just step; only the zero-length test also
 * calls Update by hand. The tweens keep references to Values and counters on the test's stack, so
 * these must stay alive while stepping goes on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using test::Step;

// A float under animation, with the frame of every setter call.
struct Value {
  float v = 0.f;
  std::vector<uint64_t> frames;
};

// One world with a target object; time runs through World::Frame(0.01).
struct Rig {
  // Must stay the first member: the two references below are initialised from it, in declaration
  // order.
  World w;
  Object& obj = w.CreateObject("Target");
  Tweens& tweens = w.tweens();

  Tween& Track(Value& val, float end, float duration) { return Track(obj, val, end, duration); }
  Tween& Track(Object& target, Value& val, float end, float duration) {
    // The getter and setter hold references to val and to this Rig, so neither may move or die
    // while the tween runs. Linear easing keeps expected values plain fractions of the duration,
    // and returning the Tween lets callers chain delay, loops and callbacks.
    return tweens
        .Float(
            target, [&val] { return val.v; },
            [&val, this](float x) {
              val.v = x;
              val.frames.push_back(w.frameCount());
            },
            end, duration)
        .SetEase(Ease::Linear);
  }
  uint64_t frame() const { return w.frameCount(); }
};

// Runs `make` once, in the given phase of frame 1.
enum class Phase { FirstFrame, Frame, LateFrame };
struct Maker : Component {
  TARE_COMPONENT(Maker)
  Phase phase = Phase::Frame;
  std::function<void()> make;
  void OnFirstFrame() override { Run(Phase::FirstFrame); }
  void OnFrame() override { Run(Phase::Frame); }
  void OnLateFrame() override { Run(Phase::LateFrame); }
  void Run(Phase p) {
    // Each hook passes its own phase, and only the chosen one gets past this check, in frame 1
    // alone. Clearing make afterwards guarantees a single run.
    if (p != phase || world().frameCount() != 1 || !make) return;
    make();
    make = nullptr;
  }
};

TEST(TweenTiming, FirstAdvanceIsTheFrameAfterCreationAndCompletionIsExact) {
  // A 0.5 s tween at 0.01 s steps advances 50 times: created before frame 1 it
  // completes in frame 50; created at any phase of frame 1, in frame 51.
  struct Case {
    const char* name;
    bool beforeFrames;
    Phase phase;
    uint64_t firstFrame, completeFrame;
  };
  const Case cases[] = {{"before any frame", true, Phase::Frame, 1, 50},
                        {"first-frame step", false, Phase::FirstFrame, 2, 51},
                        {"frame step", false, Phase::Frame, 2, 51},
                        {"late step", false, Phase::LateFrame, 2, 51}};
  for (const Case& c : cases) {
    Rig r;
    Value val;
    uint64_t completedAt = 0;
    auto make = [&] { r.Track(val, 1.f, 0.5f).OnComplete([&] { completedAt = r.frame(); }); };
    if (c.beforeFrames) {
      make();
    } else {
      // Added before any frame has run, so the component sees all three phases of frame 1.
      auto& m = r.obj.Add<Maker>();
      m.phase = c.phase;
      m.make = make;
    }
    // Goes past the latest completion, frame 51, so that a setter call after the end would show up
    // in the count of 50.
    Step(r.w, 60);
    ASSERT_FALSE(val.frames.empty()) << c.name;
    EXPECT_EQ(val.frames.front(), c.firstFrame) << c.name;
    EXPECT_EQ(completedAt, c.completeFrame) << c.name;
    EXPECT_EQ(val.frames.size(), 50u) << c.name << ": one setter call per advance";
    // Exact comparison: the last advance must write the end value itself, not a sum of steps with
    // rounding in it.
    EXPECT_EQ(val.v, 1.f) << c.name;
    EXPECT_EQ(r.tweens.size(), 0u) << c.name;
  }
}

TEST(TweenTiming, FirstAdvanceAddsThatFramesStep) {
  Rig r;
  Value val;
  r.Track(val, 1.f, 0.5f);
  Step(r.w, 1);
  // One step of 0.01 s out of 0.5 s is a fiftieth of the way to 1, or 0.02.
  EXPECT_NEAR(val.v, 0.02f, 1e-6f);
}

TEST(TweenTiming, ZeroLengthCompletesAtTheNextUpdate) {
  Rig r;
  Value val;
  int done = 0;
  r.Track(val, 3.f, 0.f).OnComplete([&] { ++done; });
  Step(r.w, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(val.v, 3.f);
  // Even with no length, the tween makes one setter call, in the first frame after creation.
  EXPECT_EQ(val.frames, std::vector<uint64_t>{1});

  // Driven directly, each Update stands for one frame: a tween made before a
  // pass was made in that pass's frame.
  Value direct;
  r.Track(direct, 2.f, 0.f).OnComplete([&] { ++done; });
  r.tweens.Update(0.01f, 0.01f);
  // Still 1: the first Update belongs to the frame in which the tween was made, so it only
  // completes in the second one.
  EXPECT_EQ(done, 1);
  r.tweens.Update(0.01f, 0.01f);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(direct.v, 2.f);
}

TEST(TweenTiming, DelayCountsFirstAndTheStartIsReadWhenItEnds) {
  Rig r;
  Value val;
  uint64_t completedAt = 0;
  r.Track(val, 1.f, 0.2f).SetDelay(0.3f).OnComplete([&] { completedAt = r.frame(); });
  Step(r.w, 20);
  val.v = 0.5f;  // changed during the delay: this is the start value
  Step(r.w, 9);
  EXPECT_TRUE(val.frames.empty()) << "no setter call during the delay";
  Step(r.w, 1);
  ASSERT_EQ(val.frames.size(), 1u);
  EXPECT_EQ(val.frames[0], 30u);
  // The delay ends exactly on frame 30, so progress is 0 and the setter receives the start value
  // just read. Had the start been read at creation, this would be 0.
  EXPECT_NEAR(val.v, 0.5f, 1e-5f);
  Step(r.w, 10);
  // Ten of the 20 frames have run: 0.5 + (1 - 0.5) * 0.5 = 0.75.
  EXPECT_NEAR(val.v, 0.75f, 1e-5f);
  Step(r.w, 20);
  EXPECT_EQ(completedAt, 50u);
  EXPECT_EQ(val.v, 1.f);
}

TEST(TweenTiming, UnscaledTweensIgnoreTheTimeScale) {
  Rig r;
  Value scaled, unscaled;
  uint64_t scaledDone = 0, unscaledDone = 0;
  r.Track(scaled, 1.f, 0.5f).OnComplete([&] { scaledDone = r.frame(); });
  r.Track(unscaled, 1.f, 0.5f).SetUnscaled().OnComplete([&] { unscaledDone = r.frame(); });
  // Set after both tweens were made, so the scale has to be applied on every advance. At half
  // speed 0.5 s of game time takes 100 frames, while the unscaled tween still needs 50.
  r.w.clock().timeScale = 0.5f;
  Step(r.w, 120);
  EXPECT_EQ(unscaledDone, 50u);
  EXPECT_EQ(scaledDone, 100u);
}

TEST(TweenTiming, CompletionCallbacksRunInCreationOrderAfterTheirSetter) {
  Rig r;
  Value a, b, c;
  std::vector<std::string> log;
  auto note = [&](const char* name, const Value& v, float end) {
    // Returns a callback that tells whether the value had already reached its end when the
    // callback ran. name and end are copied because the callback outlives this call, while v is a
    // reference so that its latest value is seen.
    return [&log, &v, name, end] { log.push_back(std::string(name) + (v.v == end ? " final" : " early")); };
  };
  r.Track(a, 1.f, 0.2f).OnComplete(note("a", a, 1.f));
  // Delay and duration add up to 0.2 s, so all three tweens end in frame 20 and only creation
  // order can decide the order of the log.
  r.Track(b, 2.f, 0.1f).SetDelay(0.1f).OnComplete(note("b", b, 2.f));
  r.Track(c, 3.f, 0.2f).OnComplete(note("c", c, 3.f));
  Step(r.w, 19);
  EXPECT_TRUE(log.empty());
  Step(r.w, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a final", "b final", "c final"}));
}

TEST(TweenTiming, TweensMadeInACompletionCallbackStartNextFrame) {
  Rig r;
  Value first, zero, next;
  uint64_t zeroDone = 0, nextDone = 0;
  r.Track(first, 1.f, 0.1f).OnComplete([&] {
    // Both tweens are added while the manager is in the middle of its pass for frame 10. They must
    // wait for frame 11, even the one with no length, or a callback that chains tweens could run
    // several in one frame.
    r.Track(zero, 4.f, 0.f).OnComplete([&] { zeroDone = r.frame(); });
    r.Track(next, 1.f, 0.05f).OnComplete([&] { nextDone = r.frame(); });
  });
  Step(r.w, 10);
  EXPECT_EQ(zeroDone, 0u);
  EXPECT_TRUE(next.frames.empty());
  EXPECT_EQ(r.tweens.size(), 2u);
  Step(r.w, 1);
  EXPECT_EQ(zeroDone, 11u);
  EXPECT_EQ(zero.v, 4.f);
  // One advance of 0.01 s out of 0.05 s gives 0.2, which shows that frame 10 did not count towards
  // it.
  EXPECT_NEAR(next.v, 0.2f, 1e-5f);
  Step(r.w, 10);
  EXPECT_EQ(nextDone, 15u);
}

TEST(TweenLoops, RestartAndYoyoPlaysEndWhereTheyShould) {
  struct Case {
    const char* name;
    float from, to, duration;
    int loops;
    LoopType type;
    std::vector<std::pair<int, float>> samples;  // frame, value (ascending)
    uint64_t completeFrame;
    float final;
  };
  // clang-format off
  const Case cases[] = {
      {"yoyo x4: down, up, down, up", 1.f, 0.f, 0.25f, 4, LoopType::Yoyo,
       {{10, 0.6f}, {25, 0.f}, {35, 0.4f}, {50, 1.f}, {60, 0.6f}, {85, 0.4f}, {99, 0.96f}}, 100, 1.f},
      {"yoyo x2 ends at the start", 1.f, 0.f, 0.25f, 2, LoopType::Yoyo, {{10, 0.6f}, {35, 0.4f}}, 50, 1.f},
      {"yoyo x3 ends at the end", 1.f, 0.f, 0.25f, 3, LoopType::Yoyo, {{60, 0.6f}}, 75, 0.f},
      {"restart x3", 0.f, 1.f, 0.1f, 3, LoopType::Restart,
       {{5, 0.5f}, {10, 1.f}, {15, 0.5f}, {25, 0.5f}}, 30, 1.f},
  };
  // clang-format on
  for (const Case& c : cases) {
    Rig r;
    Value val{c.from, {}};
    uint64_t completedAt = 0;
    int completions = 0;
    r.Track(val, c.to, c.duration).SetLoops(c.loops, c.type).OnComplete([&] {
      completedAt = r.frame();
      ++completions;
    });
    for (auto [frame, expected] : c.samples) {
      // Steps only the difference from the current frame, which is why samples must be in
      // ascending order.
      Step(r.w, frame - static_cast<int>(r.frame()));
      EXPECT_NEAR(val.v, expected, 1e-4f) << c.name << " at frame " << frame;
    }
    // Every sample lies before completeFrame, so the callback must not have run between plays.
    EXPECT_EQ(completions, 0) << c.name;
    // Runs well beyond the end to show that the callback fires once and the final value stays put.
    Step(r.w, 120);
    EXPECT_EQ(completions, 1) << c.name;
    EXPECT_EQ(completedAt, c.completeFrame) << c.name;
    EXPECT_EQ(val.v, c.final) << c.name;
  }
}

TEST(TweenLoops, EndlessLoopsNeverComplete) {
  // At frame 1013 (10.13 s of 0.1 s plays) the 102nd play is 30 % through:
  // restart shows 0.3; yo-yo is on a backward play and shows 0.7.
  for (auto [type, expected] : {std::pair{LoopType::Restart, 0.3f}, std::pair{LoopType::Yoyo, 0.7f}}) {
    Rig r;
    Value val;
    int done = 0;
    // A loop count of -1 asks for endless plays.
    r.Track(val, 1.f, 0.1f).SetLoops(-1, type).OnComplete([&] { ++done; });
    Step(r.w, 1013);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(r.tweens.IsTweening(r.obj));
    EXPECT_NEAR(val.v, expected, 1e-4f);
  }
}

// Stepping by exactly NextCompletion completes the tween in that frame; an
// endless tween or a destroyed target never completes.
TEST(TweenTiming, NextCompletionIsTheTimeToTheNextEnd) {
  Rig r;
  Value a, b, c;
  int done = 0;
  EXPECT_TRUE(std::isinf(r.tweens.NextCompletion()));
  // Delay and duration both count: 0.25 + 0.5 = 0.75 s, which leaves 0.74 s after the single 0.01
  // s frame below.
  r.Track(a, 1.f, 0.5f).SetDelay(0.25f).OnComplete([&] { ++done; });
  r.Track(b, 1.f, 0.2f).SetLoops(-1);
  Object& gone = r.w.CreateObject("Gone");
  r.Track(gone, c, 1.f, 0.1f);
  // This tween would end soonest, at 0.1 s, so the result shows that a destroyed target is left
  // out.
  r.w.Destroy(gone);
  r.w.Frame(0.01);
  EXPECT_NEAR(r.tweens.NextCompletion(), 0.74, 1e-6);
  // One long frame has to cross the rest of the delay and the whole play, and still complete the
  // tween.
  r.w.Frame(r.tweens.NextCompletion());
  EXPECT_EQ(done, 1);
  // The endless tween is still running, yet it has no end to report.
  EXPECT_TRUE(std::isinf(r.tweens.NextCompletion()));
}

TEST(TweenValues, IntegerTweensRoundToNearest) {
  Rig r;
  int32_t value = 0;
  r.tweens
      .Int(
          r.obj, [&] { return value; }, [&](int32_t v) { value = v; }, 3, 0.5f)
      .SetEase(Ease::Linear);
  // value(frame) = 3 * frame / 50
  const std::pair<int, int32_t> samples[] = {{8, 0}, {9, 1}, {24, 1}, {26, 2}, {41, 2}, {42, 3}, {50, 3}};
  // Frame 8 gives 0.48 and rounds to 0; frame 9 gives 0.54 and rounds to 1. Truncation would still
  // give 0 there. No sample falls on frame 25, where the value is exactly halfway at 1.5.
  for (auto [frame, expected] : samples) {
    Step(r.w, frame - static_cast<int>(r.frame()));
    EXPECT_EQ(value, expected) << "frame " << frame;
  }
}

TEST(TweenValues, RotationsTakeTheShortestPathAndEndExactly) {
  Rig r;
  Transform& t = r.obj.transform();
  r.tweens.RotateEuler(t, Vec3(0.f, 270.f, 0.f), 1.f).SetEase(Ease::Linear);
  Step(r.w, 50);
  // Halfway through a turn of -90 degrees is -45, read back as 315. The long way round would show
  // 135.
  EXPECT_NEAR(t.eulerAngles().y, 315.f, 0.05f) << "270 degrees is reached by turning -90";
  Step(r.w, 50);
  const Quat end = QuatFromEuler(Vec3(0.f, 270.f, 0.f));
  const Quat got = t.rotation();
  // Compares component by component, so the negated quaternion would fail even though it stands
  // for the same rotation.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], end[i], 1e-6f) << i;
}

TEST(TweenValues, TransformShortcutsUseWorldOrLocalSpace) {
  Rig r;
  r.obj.transform().SetPosition(Vec3(10.f, 0.f, 0.f));
  Object& child = r.w.CreateObject("Child", &r.obj);
  Transform& t = child.transform();
  // The parent sits at x = 10, so world x 12 means local x 2. This and the next tween run on one
  // transform at the same time, so each must write its own axis and leave the other's progress
  // alone.
  r.tweens.MoveX(t, 12.f, 0.1f);      // world x
  r.tweens.MoveLocalY(t, 3.f, 0.1f);  // local y, combined with the x tween
  r.tweens.Scale(t, 2.f, 0.1f);
  Step(r.w, 10);
  const Vec3 world = t.position(), local = t.localPosition(), scale = t.localScale();
  EXPECT_NEAR(world.x, 12.f, 1e-5f);
  EXPECT_NEAR(local.x, 2.f, 1e-5f);
  EXPECT_NEAR(local.y, 3.f, 1e-5f);
  EXPECT_NEAR(scale.z, 2.f, 1e-5f);
}

TEST(TweenValues, UIShortcutsDriveAnchoredPositionAndAlpha) {
  Rig r;
  auto& rect = r.obj.Add<RectTransform>();
  auto& image = r.obj.Add<Image>();
  rect.anchoredPosition = Vec2(5.f, 10.f);
  r.tweens.AnchorPosY(rect, 30.f, 0.1f);
  // Two plays of 10 frames fade the image out and back in, ending in frame 20 at the alpha it
  // began with.
  r.tweens.Alpha(image, 0.f, 0.1f).SetLoops(2, LoopType::Yoyo);
  Step(r.w, 5);
  EXPECT_LT(image.color.a, 1.f);
  Step(r.w, 15);
  // x keeps the 5 it was given: the tween changes y alone.
  EXPECT_EQ(rect.anchoredPosition, Vec2(5.f, 30.f));
  EXPECT_EQ(image.color, Color(1.f));
}

TEST(TweenValues, Eases) {
  const Ease all[] = {Ease::Linear,   Ease::OutQuad,   Ease::InQuad, Ease::InOutQuad,
                      Ease::OutCubic, Ease::InOutSine, Ease::OutBack};
  for (Ease e : all) {
    // Both ends must be exact for each curve, because tweens are expected to finish on their end
    // value without a tolerance.
    EXPECT_EQ(ApplyEase(e, 0.f), 0.f) << static_cast<int>(e);
    EXPECT_EQ(ApplyEase(e, 1.f), 1.f) << static_cast<int>(e);
  }
  // Inputs and expected outputs, such as out-quad at 0.5: 1 - 0.5 * 0.5 = 0.75. Out-back at 0.7
  // gives more than 1, since that curve overshoots before settling, so a result must not be
  // clamped to the 0 to 1 range.
  const std::tuple<Ease, float, float> mids[] = {
      {Ease::Linear, 0.25f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f},     {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::OutBack, 0.7f, 1.0801995f}};
  for (auto [e, t, expected] : mids) EXPECT_NEAR(ApplyEase(e, t), expected, 1e-5f) << static_cast<int>(e);

  // Tweens ease out-quad unless told otherwise.
  Rig r;
  float value = 0.f;
  r.tweens.Float(
      r.obj, [&] { return value; }, [&](float v) { value = v; }, 1.f, 0.5f);
  // Frame 25 of 50 is halfway, where a linear tween would show 0.5 and out-quad shows 0.75.
  Step(r.w, 25);
  EXPECT_NEAR(value, 0.75f, 1e-4f);
}

TEST(TweenKill, ByTargetStopsOrFinishesItsTweensOnly) {
  for (bool complete : {false, true}) {
    Rig r;
    Object& other = r.w.CreateObject("Other");
    Value a, yoyo, fresh, freshYoyo, kept;
    int targetDone = 0, otherDone = 0;
    r.Track(a, 1.f, 0.5f).OnComplete([&] { ++targetDone; });
    r.Track(yoyo, 1.f, 0.25f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++targetDone; });
    r.Track(other, kept, 1.f, 0.5f).OnComplete([&] { ++otherDone; });
    // After 10 frames a is at 10 / 50 = 0.2 and yoyo at 10 / 25 = 0.4, the values they keep when
    // killed without completing.
    Step(r.w, 10);
    // Not yet started: finishing reads their start first (an even yo-yo ends there).
    fresh.v = 0.5f;
    freshYoyo.v = 0.5f;
    r.Track(fresh, 7.f, 0.5f).OnComplete([&] { ++targetDone; });
    r.Track(freshYoyo, 7.f, 0.5f).SetLoops(2, LoopType::Yoyo);

    r.tweens.Kill(r.obj, complete);
    EXPECT_FALSE(r.tweens.IsTweening(r.obj));
    EXPECT_TRUE(r.tweens.IsTweening(other));
    EXPECT_EQ(r.tweens.size(), 1u);
    EXPECT_NEAR(a.v, complete ? 1.f : 0.2f, 1e-5f) << complete;
    EXPECT_NEAR(yoyo.v, complete ? 0.f : 0.4f, 1e-5f) << complete << ": an even yo-yo ends at its start";
    EXPECT_EQ(fresh.v, complete ? 7.f : 0.5f) << complete;
    EXPECT_EQ(freshYoyo.v, 0.5f) << complete;
    // Finishing still makes one setter call for a tween that never advanced, even though the value
    // it writes equals the start. A plain kill makes none.
    EXPECT_EQ(freshYoyo.frames.size(), complete ? 1u : 0u);

    // Remembers the call count so that any write by a killed tween in the next 60 frames is
    // noticed.
    const size_t calls = a.frames.size();
    Step(r.w, 60);
    EXPECT_EQ(a.frames.size(), calls);
    EXPECT_EQ(targetDone, 0) << "killing never runs completion callbacks";
    EXPECT_EQ(otherDone, 1);
  }
}

TEST(TweenKill, ByIdRemovesOneTween) {
  Rig r;
  Value a, b;
  const uint64_t id = r.Track(a, 1.f, 0.1f).id();
  r.Track(b, 1.f, 0.1f);
  // Both tweens share a target, so b reaching its end shows that killing by id leaves the target's
  // other tweens alone.
  r.tweens.Kill(id);
  Step(r.w, 10);
  EXPECT_TRUE(a.frames.empty());
  EXPECT_EQ(b.v, 1.f);
}

TEST(TweenKill, FromACompletionCallbackDuringTheUpdate) {
  // Order: before (obj), killer (other), after (obj; due the same frame as the
  // killer but later in the pass). The killer finishes both obj tweens.
  Rig r;
  Object& other = r.w.CreateObject("Other");
  Value before, killer, after;
  int afterDone = 0;
  r.Track(before, 1.f, 0.5f);
  // Kills tweens while the manager is going through them, one already advanced in this pass and
  // one still to come. The pass has to cope with both.
  r.Track(other, killer, 1.f, 0.1f).OnComplete([&] { r.tweens.Kill(r.obj, true); });
  r.Track(after, 2.f, 0.1f).OnComplete([&] { ++afterDone; });
  Step(r.w, 10);
  EXPECT_EQ(before.v, 1.f);
  EXPECT_EQ(after.v, 2.f);
  // This tween was due in this very frame, but being finished by Kill means its callback is
  // skipped.
  EXPECT_EQ(afterDone, 0);
  EXPECT_EQ(r.tweens.size(), 0u);
  const size_t calls = before.frames.size();
  Step(r.w, 50);
  // Left alone, before would have gone on writing until frame 50.
  EXPECT_EQ(before.frames.size(), calls);
}

TEST(TweenTarget, DestroyedTargetsAreDroppedAndHiddenOnesKeepRunning) {
  Rig r;
  Object& gone = r.w.CreateObject("Gone");
  Object& hidden = r.w.CreateObject("Hidden");
  Value g, h;
  int goneDone = 0, hiddenDone = 0;
  r.Track(gone, g, 1.f, 0.5f).OnComplete([&] { ++goneDone; });
  r.Track(hidden, h, 1.f, 0.5f).OnComplete([&] { ++hiddenDone; });
  Step(r.w, 10);
  r.w.Destroy(gone);  // takes effect at the end of the next frame
  hidden.SetActive(false);
  // Frame 11: the target still exists when tweens advance, so one more setter call is made, the
  // eleventh. The tween is gone after the following frame.
  Step(r.w, 1);
  EXPECT_EQ(g.frames.size(), 11u);
  Step(r.w, 1);
  EXPECT_EQ(r.tweens.size(), 1u);
  Step(r.w, 50);
  EXPECT_EQ(g.frames.size(), 11u) << "no setter call once the target is gone";
  EXPECT_EQ(goneDone, 0);
  EXPECT_EQ(hiddenDone, 1);
  EXPECT_EQ(h.v, 1.f);
}

// How long an idle platform may sleep: a tween moving something on screen
// says 0; a delayed one, until its delay ends (slower under a smaller time
// scale, unless it runs on unscaled time); one on a hidden object, until it
// completes (its callback may show something), or never when endless.
TEST(TweenTarget, SecondsUntilDueForAnIdlePlatform) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    bool hidden;
    float delay;
    int loops;
    bool unscaled;
    float timeScale;
    double due;  // after 0.1 s
  };
  // Each due time is what remains after 0.1 s. The delay of 0.5 s leaves 0.4, and at half speed
  // that takes 0.4 / 0.5 = 0.8 real seconds. The hidden tween plays twice, so 2 * 0.5 - 0.1 = 0.9.
  // With time stopped the delay never ends, hence infinity.
  const Case cases[] = {
      {"moving on screen", false, 0.f, 1, false, 1.f, 0.0},
      {"waiting out its delay", false, 0.5f, 1, false, 1.f, 0.4},
      {"delay at half speed", false, 0.5f, 1, false, 0.5f, 0.8},
      {"unscaled delay", false, 0.5f, 1, true, 0.5f, 0.4},
      {"hidden, finishing", true, 0.f, 2, false, 1.f, 0.9},
      {"hidden, endless", true, 0.f, -1, false, 1.f, inf},
      {"time stopped", false, 0.5f, 1, false, 0.f, inf},
  };
  for (const Case& c : cases) {
    Rig r;
    Value v;
    r.Track(v, 1.f, 0.5f).SetDelay(c.delay).SetLoops(c.loops).SetUnscaled(c.unscaled);
    EXPECT_EQ(r.tweens.SecondsUntilDue(1.f), 0.0) << c.what << ": a new tween advances at the next frame";
    Step(r.w, 10);
    r.obj.SetActive(!c.hidden);
    // The time scale is only an argument here. The clock keeps its own scale, so the 10 frames
    // above cover 0.1 s in every case.
    const double due = r.tweens.SecondsUntilDue(c.timeScale);
    // Infinity needs its own check: the difference of two infinities is not a number, and a
    // tolerance test on it would fail.
    if (c.due == inf)
      EXPECT_EQ(due, inf) << c.what;
    else
      EXPECT_NEAR(due, c.due, 1e-4) << c.what;
  }
}

}  // namespace
}  // namespace tare
