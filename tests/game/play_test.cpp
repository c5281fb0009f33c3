// Props, the contact protocol, the drag input and the weight badge, on the
// small play scene of PlayFixture.h.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/PlayFixture.h"

namespace tare {
namespace {

using test::AddBadge;
using test::PlayScene;
using test::Step;

// A prop class with a contact handler: it interacts with objects named
// "Partner" and has no entry for anything else.
class ProbeProp : public Prop {
  TARE_COMPONENT(ProbeProp)
  std::vector<std::string> interacted;
  using Prop::EndInteraction;

  const InteractionTable& Interactions() const override {
    static const InteractionTable table = {
        On<ProbeProp>("Partner", InteractionKind::Pour, [](ProbeProp& p, Object& other) {
          p.interacted.push_back(other.name);
          return true;
        })};
    return table;
  }

 protected:
  bool HandlesContacts() const override { return true; }
};

RectTransform& RectOf(const Ref<Text>& t) {
  return *t->object().Get<RectTransform>();
}

class PlayTest : public ::testing::Test {};

// ---------------------------------------------------------------- weights

struct WeightCase {
  const char* name;
  bool add;
  int32_t weight, minWeight, maxWeight, value;
  int32_t expectedWeight;
  const char* label;  // the change label shown, or null for none
};

// The bound is tested before the change and nothing is clamped; the label
// shows the amount passed, and nothing at all happens at a bound.
TEST_F(PlayTest, WeightReduceAndAddTestTheirOwnBoundOnlyAndDoNotClamp) {
  const WeightCase cases[] = {
      {"reduce past the minimum", false, 3, 0, 10, 5, -2, " -5"},
      {"reduce at the minimum", false, 0, 0, 10, 5, 0, nullptr},
      {"reduce below the minimum", false, -1, 0, 10, 5, -1, nullptr},
      {"reduce ignores the maximum", false, 20, 0, 10, 5, 15, " -5"},
      {"add past the maximum", true, 8, 0, 10, 5, 13, "+5"},
      {"add at the maximum", true, 10, 0, 10, 5, 10, nullptr},
      {"add ignores the minimum", true, -4, 0, 10, 3, -1, "+3"},
      {"reduce stops at the 32-bit range", false, -5, INT32_MIN, 10, INT32_MAX, INT32_MIN, " -2147483647"},
      {"add stops at the 32-bit range", true, 5, 0, INT32_MAX, INT32_MAX, INT32_MAX, "+2147483647"},
  };
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    Prop& p = s.AddProp("Water", Vec3(7.f, 5.f, 12.f), c.weight);
    p.minWeight = c.minWeight;
    p.maxWeight = c.maxWeight;
    CanvasWeight& badge = AddBadge(p);
    Step(s.world);
    c.add ? p.WeightAdd(c.value) : p.WeightReduce(c.value);
    EXPECT_EQ(p.weight, c.expectedWeight);
    const Ref<Text>& shown = c.add ? badge.text_AddWeight : badge.text_ReduceWeight;
    const Ref<Text>& other = c.add ? badge.text_ReduceWeight : badge.text_AddWeight;
    EXPECT_FALSE(other->object().activeSelf());
    if (c.label) {
      EXPECT_TRUE(shown->object().activeSelf());
      EXPECT_EQ(shown->text, c.label);
    } else {
      EXPECT_FALSE(shown->object().activeSelf());
      EXPECT_FALSE(s.world.tweens().IsTweening(badge.object()));
      Step(s.world, 60);
      EXPECT_EQ(badge.text_Weight->text, std::to_string(c.weight) + "G");
    }
  }
}

TEST_F(PlayTest, WeightChangeValueCutsATransferToBothBounds) {
  struct Case {
    int32_t weight, minWeight, otherWeight, otherMax, reduce, expected;
  };
  const Case cases[] = {
      {10, 7, 4, 5, 5, 1},    // the receiver's room is the limit
      {10, 7, 0, 100, 5, 3},  // the source's stock above its minimum is the limit
      {10, 0, 0, 100, 5, 5},  // room on both sides: the whole amount
      {7, 7, 0, 100, 5, 0},   // source at its minimum
      {10, 0, 5, 5, 5, 0},    // receiver full
      {5, 7, 0, 100, 1, -2},  // source already below its minimum
      {10, 0, 8, 5, 5, -3},   // receiver already above its maximum
      // Extreme content computes without overflow.
      {INT32_MIN, 0, 0, 100, 100, INT32_MIN},
      {INT32_MAX, INT32_MIN, 0, 100, -1, -1},
      {100, 0, INT32_MAX, INT32_MAX, 50, 0},
  };
  PlayScene s;
  Prop& source = s.AddProp("Water", Vec3(7.f, 5.f, 12.f), 0);
  Prop& receiver = s.AddProp("Water_Mid", Vec3(13.f, 5.f, 12.f), 0);
  for (const Case& c : cases) {
    source.weight = c.weight;
    source.minWeight = c.minWeight;
    receiver.weight = c.otherWeight;
    receiver.maxWeight = c.otherMax;
    EXPECT_EQ(source.WeightChangeValue(receiver, c.reduce), c.expected)
        << c.weight << "/" << c.minWeight << " -> " << c.otherWeight << "/" << c.otherMax;
  }
}

// Content the checker rejects still plays: a weight outside its bounds, or
// bounds the wrong way round, are mended as the level is set up, with one
// error naming the prop.
TEST_F(PlayTest, ClampWeightsMendsWeightsOutsideTheirBounds) {
  struct Case {
    int32_t weight, minWeight, maxWeight;
    int32_t expectedWeight, expectedMax;
    const char* errorHas;  // null: no error
  };
  const Case cases[] = {
      {50, 0, 100, 50, 100, nullptr},
      {INT32_MIN, 0, 1000, 0, 1000, "weight -2147483648 lies outside [0, 1000]; clamped to 0"},
      {INT32_MAX, 0, 1000, 1000, 1000, "clamped to 1000"},
      {50, 100, 10, 100, 100, "minWeight 100 is above maxWeight 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    PlayScene s;
    Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), c.weight);
    p.minWeight = c.minWeight;
    p.maxWeight = c.maxWeight;
    testing::internal::CaptureStderr();
    p.ClampWeights();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.weight, c.expectedWeight);
    EXPECT_EQ(p.maxWeight, c.expectedMax);
    if (!c.errorHas) {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_NE(err.find("Prop 'Coin'"), std::string::npos) << err;
    EXPECT_NE(err.find(c.errorHas), std::string::npos) << err;
  }
}

// The level is a fraction of the bare weight, held to 0.3..0.9, and 0 at or
// below the minimum; it is written at the first frame and on every call.
TEST_F(PlayTest, SetLiquidHeightWritesTheClampedFractionOfTheWeight) {
  struct Case {
    int32_t minWeight, maxWeight, weight;
    float expected;
  };
  const Case cases[] = {
      {0, 10, 0, 0.f},  {0, 10, 1, 0.3f}, {0, 10, 5, 0.5f}, {0, 10, 10, 0.9f},  {0, 10, 13, 0.9f},
      {0, 10, -2, 0.f}, {2, 10, 2, 0.f},  {2, 10, 1, 0.f},  {2, 10, 3, 0.375f}, {2, 10, 6, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minWeight << ".." << c.maxWeight << " weight " << c.weight);
    PlayScene s;
    Prop& p = s.AddProp("Water", Vec3(7.f, 5.f, 12.f), c.weight);
    p.minWeight = c.minWeight;
    p.maxWeight = c.maxWeight;
    Object& liquid = s.world.CreateObject("Liquid", &p.object());
    p.liquidMaterial = &liquid.Add<MeshRenderer>();
    Step(s.world);
    EXPECT_FLOAT_EQ(p.liquidMaterial->material.GetFloat(material::kLiquidHigh), c.expected);

    // Again through a later call, from a different level.
    p.weight = c.maxWeight;
    p.SetLiquidHeight();
    p.weight = c.weight;
    p.SetLiquidHeight();
    EXPECT_FLOAT_EQ(p.liquidMaterial->material.GetFloat(material::kLiquidHigh), c.expected);
    EXPECT_FLOAT_EQ(p.liquideHeight(), c.expected);
  }

  PlayScene s;
  Prop& dry = s.AddProp("Sponge", Vec3(7.f, 5.f, 12.f), 5);
  Step(s.world);
  dry.SetLiquidHeight();  // no liquid renderer: nothing to draw, no crash
}

// ---------------------------------------------------------------- contact protocol

// Only the held prop, off the scale, touching an object tagged "Prop" runs
// the protocol; every other contact leaves everything as it was.
TEST_F(PlayTest, ContactGuardLetsOnlyTheHeldPropOffTheScaleThroughWithATaggedPartner) {
  enum class Fault { NotHeld, OnScale, NotTagged };
  for (Fault fault : {Fault::NotHeld, Fault::OnScale, Fault::NotTagged}) {
    SCOPED_TRACE(static_cast<int>(fault));
    PlayScene s;
    ProbeProp& probe = s.AddProp<ProbeProp>("Probe", Vec3(7.f, 5.f, 12.f), 10);
    Prop& partner = s.AddProp("Partner", Vec3(13.f, 5.f, 12.f), 10);
    Step(s.world);
    const Vec3 dragged(8.f, 5.f, 13.f);
    probe.object().transform().SetPosition(dragged);
    if (fault != Fault::NotHeld) s.player->prop = &probe;
    if (fault == Fault::OnScale) probe.isOnScale = true;
    if (fault == Fault::NotTagged) partner.object().tag = "Untagged";

    probe.OnContact(partner.object());

    EXPECT_TRUE(probe.interacted.empty());
    EXPECT_TRUE(probe.isCanMove);
    EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
    EXPECT_EQ(s.player->prop.get(), fault == Fault::NotHeld ? nullptr : &probe);
    test::ExpectVec(probe.object().transform().position(), dragged);
  }
}

// Dragged onto a prop it has no entry for, the prop pauses and snaps back to
// its rest pose at once; the drag is over, so the later release does nothing.
TEST_F(PlayTest, DroppedOnAnUnknownPropThePropSnapsBackAndTheStateIsStartAgain) {
  PlayScene s;
  ProbeProp& probe = s.AddProp<ProbeProp>("Probe", Vec3(7.f, 5.f, 12.f), 10);
  Prop& stranger = s.AddProp("Stranger", Vec3(13.f, 5.f, 12.f), 10);
  const Quat rest = QuatFromEuler(Vec3(0.f, 20.f, 0.f));
  probe.object().transform().SetRotation(rest);
  Step(s.world);

  s.Press(s.ScreenOf(probe));
  Step(s.world);
  ASSERT_EQ(s.player->prop.get(), &probe);
  s.MoveTo(s.ScreenOf(stranger));  // the scene is mirror-symmetric: lands on it
  Step(s.world);

  EXPECT_EQ(s.player->prop.get(), nullptr);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  EXPECT_TRUE(probe.isCanMove);
  EXPECT_TRUE(probe.interacted.empty());
  test::ExpectVec(probe.object().transform().position(), Vec3(7.f, 5.f, 12.f));
  test::ExpectSameRotation(probe.object().transform().rotation(), rest);

  s.Release(s.ScreenOf(stranger));
  Step(s.world, 2);
  test::ExpectVec(probe.object().transform().position(), Vec3(7.f, 5.f, 12.f));
}

// On a match the interaction runs while the state is Pause and the prop
// cannot move; its ending puts the prop back and the state to Start.
TEST_F(PlayTest, DroppedOnAPartnerTheInteractionRunsPausedUntilItsEnding) {
  PlayScene s;
  ProbeProp& probe = s.AddProp<ProbeProp>("Probe", Vec3(7.f, 5.f, 12.f), 10);
  Prop& partner = s.AddProp("Partner", Vec3(13.f, 5.f, 12.f), 10);
  Step(s.world);
  s.Press(s.ScreenOf(probe));
  Step(s.world);
  s.MoveTo(s.ScreenOf(partner));
  Step(s.world);

  EXPECT_EQ(probe.interacted, std::vector<std::string>{"Partner"});
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Pause);
  EXPECT_FALSE(probe.isCanMove);
  EXPECT_EQ(s.player->prop.get(), nullptr);
  const Vec3 atPartner = probe.object().transform().position();
  EXPECT_NEAR(atPartner.x, 13.f, 0.3f);

  s.Release(s.ScreenOf(partner));
  Step(s.world, 2);
  test::ExpectVec(probe.object().transform().position(), atPartner);  // the release found no held prop

  probe.EndInteraction();
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  EXPECT_TRUE(probe.isCanMove);
  test::ExpectVec(probe.object().transform().position(), Vec3(7.f, 5.f, 12.f));
}

// A plain prop has no contact handler: dragged over another prop it stays in hand.
TEST_F(PlayTest, APlainPropIgnoresContactsWithOtherProps) {
  PlayScene s;
  Prop& plain = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 10);
  Prop& partner = s.AddProp("Partner", Vec3(13.f, 5.f, 12.f), 10);
  Step(s.world);
  s.Press(s.ScreenOf(plain));
  Step(s.world);
  s.MoveTo(s.ScreenOf(partner));
  Step(s.world);
  EXPECT_EQ(s.player->prop.get(), &plain);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  EXPECT_TRUE(plain.isCanMove);
}

// ---------------------------------------------------------------- drag

TEST_F(PlayTest, OutsideStartPressDragAndReleaseDoNothing) {
  for (StateList state : {StateList::None, StateList::Prepare, StateList::Pause, StateList::Ending}) {
    SCOPED_TRACE(StateName(state));
    PlayScene s;
    Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 10);
    Step(s.world);
    GameState::Of(s.world).CurrentState = state;
    const Vec2 at = s.ScreenOf(p);
    s.Press(at);
    Step(s.world);
    s.MoveTo(at + Vec2(200.f, 100.f));
    Step(s.world);
    s.Release(at + Vec2(200.f, 100.f));
    Step(s.world);
    EXPECT_EQ(s.player->prop.get(), nullptr);
    test::ExpectVec(p.object().transform().position(), Vec3(7.f, 5.f, 12.f));
    EXPECT_EQ(GameState::Of(s.world).CurrentState, state);
  }
}

// A prop still held when the state leaves Start stays where it was dragged:
// its release is not seen. The next press in Start picks afresh.
TEST_F(PlayTest, APropHeldWhenTheStateLeavesStartStaysWhereItWasDragged) {
  PlayScene s;
  Prop& first = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 10);
  Prop& second = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 10);
  Step(s.world);
  const Vec2 at = s.ScreenOf(first);
  s.Press(at);
  Step(s.world);
  s.MoveTo(at + Vec2(300.f, 0.f));
  Step(s.world);
  const Vec3 dragged = first.object().transform().position();
  EXPECT_GT(dragged.x, 7.5f);

  GameState::Of(s.world).GamePause();
  s.MoveTo(at + Vec2(600.f, 0.f));
  s.Release(at + Vec2(600.f, 0.f));
  Step(s.world);
  test::ExpectVec(first.object().transform().position(), dragged);
  EXPECT_EQ(s.player->prop.get(), &first);

  GameState::Of(s.world).GameStart();
  s.Press(s.ScreenOf(second));
  Step(s.world);
  EXPECT_EQ(s.player->prop.get(), &second);
  test::ExpectVec(first.object().transform().position(), dragged);
}

// Press and release in one frame: picked, moved by nothing, put down.
TEST_F(PlayTest, ATapSnapsThePropBackToItsRestPose) {
  PlayScene s;
  Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 10);
  Step(s.world);
  p.object().transform().SetPosition(Vec3(8.f, 5.5f, 13.f));  // left away from rest
  p.object().transform().SetEulerAngles(Vec3(0.f, 0.f, 30.f));
  const Vec2 at = s.ScreenOf(p);
  s.Press(at);
  s.Release(at);
  Step(s.world);
  EXPECT_EQ(s.player->prop.get(), nullptr);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  test::ExpectVec(p.object().transform().position(), Vec3(7.f, 5.f, 12.f));
  test::ExpectSameRotation(p.object().transform().rotation(), QuatIdentity());
}

// The held prop keeps its height and rotation; the finger moves it in the
// horizontal plane (right on screen is +x, down on screen is towards the
// camera). On the camera's centre line a move down changes z only.
TEST_F(PlayTest, TheDragKeepsHeightAndRotationAndFollowsTheFingerInXAndZ) {
  PlayScene s;
  Prop& p = s.AddProp("Coin", Vec3(10.f, 5.3f, 12.f), 10);
  const Quat tilt = QuatFromEuler(Vec3(10.f, 35.f, 5.f));
  p.object().transform().SetRotation(tilt);
  Step(s.world);
  const Vec2 at = s.ScreenOf(p);
  s.Press(at);
  Step(s.world);
  test::ExpectVec(p.object().transform().position(), Vec3(10.f, 5.3f, 12.f));

  s.MoveTo(at + Vec2(300.f, 0.f));
  Step(s.world);
  const Vec3 right = p.object().transform().position();
  EXPECT_GT(right.x, 10.5f);
  EXPECT_NEAR(right.y, 5.3f, 1e-4f);
  EXPECT_NEAR(right.z, 12.f, 0.1f);
  test::ExpectSameRotation(p.object().transform().rotation(), tilt);

  s.MoveTo(at);
  Step(s.world);
  s.MoveTo(at + Vec2(0.f, 300.f));
  Step(s.world);
  const Vec3 down = p.object().transform().position();
  EXPECT_NEAR(down.x, 10.f, 1e-3f);
  EXPECT_NEAR(down.y, 5.3f, 1e-4f);
  EXPECT_LT(down.z, 11.5f);
  test::ExpectSameRotation(p.object().transform().rotation(), tilt);
}

// A press on a prop on the scale takes it off at once: the other prop goes
// back to the single point and the recount starts in the press frame.
TEST_F(PlayTest, APressOnAPropOnTheScaleTakesItOffFirst) {
  PlayScene s;
  Prop& a = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 30, 0);
  Prop& b = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 50, 1);
  Step(s.world);
  s.MoveOntoScale(a);
  Step(s.world);
  s.MoveOntoScale(b);
  Step(s.world, 60);
  ASSERT_EQ(s.scale->props.size(), 2u);
  ASSERT_EQ(s.display->text, "80");

  s.Press(s.ScreenOf(a));
  Step(s.world);
  EXPECT_EQ(s.player->prop.get(), &a);
  EXPECT_FALSE(a.isOnScale);
  ASSERT_EQ(s.scale->props.size(), 1u);
  EXPECT_EQ(s.scale->props.front().get(), &b);
  test::ExpectVec(b.object().transform().position(), test::kSinglePoint);
  EXPECT_TRUE(s.scale->isChange());

  s.MoveTo(s.ScreenOf(Vec3(7.f, 5.f, 12.f)));
  Step(s.world);
  s.Release(s.ScreenOf(Vec3(7.f, 5.f, 12.f)));
  Step(s.world, 60);
  test::ExpectVec(a.object().transform().position(), Vec3(7.f, 5.f, 12.f));
  EXPECT_EQ(s.display->text, "50");
  EXPECT_EQ(s.scale->props.size(), 1u);
}

// One finger owns the drag: a second finger's press, moves and lift change
// nothing, and the prop goes back only when its own finger lifts.
TEST_F(PlayTest, ASecondFingerNeitherPicksNorDropsTheHeldProp) {
  PlayScene s;
  Prop& held = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 10);
  Prop& other = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 10);
  Step(s.world);
  const auto finger = [&](InputEvent::Type type, Vec2 at, int id) {
    s.world.input().Queue({type, at, "", id});
  };
  const Vec2 at = s.ScreenOf(held);
  finger(InputEvent::Type::PointerDown, at, 1);
  Step(s.world);
  finger(InputEvent::Type::PointerMove, at + Vec2(300.f, 0.f), 1);
  Step(s.world);
  const Vec3 dragged = held.object().transform().position();
  ASSERT_GT(dragged.x, 7.5f);

  finger(InputEvent::Type::PointerDown, s.ScreenOf(other), 2);
  Step(s.world);
  finger(InputEvent::Type::PointerMove, s.ScreenOf(other) + Vec2(0.f, 200.f), 2);
  Step(s.world);
  finger(InputEvent::Type::PointerUp, s.ScreenOf(other) + Vec2(0.f, 200.f), 2);
  Step(s.world);
  EXPECT_EQ(s.player->prop.get(), &held);
  // Still under its own finger (the drag's depth settles a little per frame).
  test::ExpectVec(held.object().transform().position(), dragged, 0.1f);
  test::ExpectVec(other.object().transform().position(), Vec3(13.f, 5.f, 12.f));

  finger(InputEvent::Type::PointerUp, at + Vec2(300.f, 0.f), 1);
  Step(s.world);
  EXPECT_EQ(s.player->prop.get(), nullptr);
  test::ExpectVec(held.object().transform().position(), Vec3(7.f, 5.f, 12.f));
}

// A touch the platform cancels ends the drag like a lift: the prop goes back.
TEST_F(PlayTest, ACancelledPointerPutsTheHeldPropBack) {
  PlayScene s;
  Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 10);
  Step(s.world);
  const Vec2 at = s.ScreenOf(p);
  s.Press(at);
  Step(s.world);
  s.MoveTo(at + Vec2(150.f, 80.f));
  Step(s.world);
  s.world.input().Queue({InputEvent::Type::PointerCancel, Vec2(0.f), ""});
  Step(s.world);
  EXPECT_EQ(s.player->prop.get(), nullptr);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  test::ExpectVec(p.object().transform().position(), Vec3(7.f, 5.f, 12.f));
}

// A horizontal camera cannot slide the finger point along its forward axis
// onto the drag plane; the drag stays finite and keeps the height.
TEST_F(PlayTest, AHorizontalCameraDragsWithoutDividingByZero) {
  PlayScene s;
  s.camera->object().transform().SetPosition(Vec3(10.f, 5.f, 0.f));
  s.camera->object().transform().SetRotation(QuatIdentity());
  Prop& p = s.AddProp("Coin", Vec3(10.f, 5.f, 12.f), 10);
  Step(s.world);
  const Vec2 at = s.ScreenOf(p);
  s.Press(at);
  Step(s.world);
  ASSERT_EQ(s.player->prop.get(), &p);
  s.MoveTo(at + Vec2(100.f, 0.f));
  Step(s.world);
  const Vec3 pos = p.object().transform().position();
  EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z));
  EXPECT_GT(pos.x, 10.f);
  EXPECT_NEAR(pos.y, 5.f, 1e-4f);
}

// ---------------------------------------------------------------- badge

TEST_F(PlayTest, TheBadgeCountsToTheNewWeightAndFloatsTheGainLabelAway) {
  PlayScene s;
  Prop& p = s.AddProp("Water", Vec3(7.f, 5.f, 12.f), 250);
  p.maxWeight = 500;
  CanvasWeight& badge = AddBadge(p);
  Step(s.world);
  EXPECT_EQ(badge.text_Weight->text, "250G");

  p.WeightAdd(30);
  Text& gain = *badge.text_AddWeight;
  EXPECT_EQ(gain.text, "+30");
  EXPECT_TRUE(gain.object().activeSelf());

  Step(s.world, 25);
  EXPECT_EQ(badge.shownWeight(), 265);  // linear: half way at 0.25 s
  EXPECT_FLOAT_EQ(RectOf(badge.text_AddWeight).anchoredPosition.y, 45.f + 55.f * 0.25f / 0.8f);
  Step(s.world, 24);
  EXPECT_EQ(badge.shownWeight(), 279);
  EXPECT_NE(badge.text_Weight->text, "280G");
  Step(s.world);  // 0.5 s
  EXPECT_EQ(badge.text_Weight->text, "280G");

  Step(s.world, 30);  // 0.8 s: at the top, nearly faded
  EXPECT_FLOAT_EQ(RectOf(badge.text_AddWeight).anchoredPosition.y, 100.f);
  EXPECT_GT(gain.color.a, 0.f);
  EXPECT_TRUE(gain.object().activeSelf());
  Step(s.world);  // 0.81 s: faded out and hidden
  EXPECT_FALSE(gain.object().activeSelf());
  EXPECT_FLOAT_EQ(gain.color.a, 0.f);
  Step(s.world);  // the zero-length resets
  EXPECT_FLOAT_EQ(gain.color.a, 1.f);
  EXPECT_FLOAT_EQ(RectOf(badge.text_AddWeight).anchoredPosition.y, 45.f);
  EXPECT_FALSE(gain.object().activeSelf());
  EXPECT_EQ(badge.text_Weight->text, "280G");
}

TEST_F(PlayTest, TheLossLabelReadsASpaceAMinusAndTheAmount) {
  PlayScene s;
  Prop& p = s.AddProp("Water", Vec3(7.f, 5.f, 12.f), 250);
  CanvasWeight& badge = AddBadge(p);
  Step(s.world);
  p.WeightReduce(30);
  EXPECT_EQ(badge.text_ReduceWeight->text, " -30");
  EXPECT_TRUE(badge.text_ReduceWeight->object().activeSelf());
  EXPECT_FALSE(badge.text_AddWeight->object().activeSelf());
  Step(s.world, 50);
  EXPECT_EQ(badge.text_Weight->text, "220G");
}

// The badge's tilt is forced after every movement of the frame, however the
// prop is turned (here by a tween that runs after the per-frame steps).
TEST_F(PlayTest, TheBadgeStaysLevelWhileThePropTilts) {
  PlayScene s;
  Prop& p = s.AddProp("Water", Vec3(7.f, 5.f, 12.f), 250);
  CanvasWeight& badge = AddBadge(p);
  p.object().transform().SetEulerAngles(Vec3(0.f, 40.f, 0.f));
  Step(s.world);
  s.world.tweens().RotateEuler(p.object().transform(), Vec3(70.f, 10.f, 25.f), 0.3f);
  const Quat level = QuatFromEuler(Vec3(60.813f, 0.f, 0.f));
  for (int i = 0; i < 35; ++i) {
    Step(s.world);
    test::ExpectSameRotation(badge.object().transform().rotation(), level);
  }
  EXPECT_NEAR(glm::angle(level), 1.0613871f, 1e-5f);
}

}  // namespace
}  // namespace tare
