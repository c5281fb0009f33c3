// The scale: layout on the plate, the counted display, the end of the level
// from below, at and above the target, and what a level set-up does to a
// count still running. On the small play scene of PlayFixture.h.

#include <gtest/gtest.h>

#include <string>

#include "tests/game/PlayFixture.h"

namespace tare {
namespace {

using test::PlayScene;
using test::Step;

class ScaleTest : public ::testing::Test {};

// Dropped by the player: laid out at the single point with its own height and
// rotation, and the drag is over (the later release does nothing).
TEST_F(ScaleTest, ASinglePropStandsAtTheFixedPointWithItsRotation) {
  PlayScene s;
  Prop& p = s.AddProp("Coin", Vec3(10.f, 5.f, 12.f), 40);
  p.onlyPosY = 5.2f;
  const Quat turned = QuatFromEuler(Vec3(0.f, 30.f, 0.f));
  p.object().transform().SetRotation(turned);
  Step(s.world);

  s.Press(s.ScreenOf(p));
  Step(s.world);
  s.MoveTo(s.ScreenOf(test::kSinglePoint));
  Step(s.world);

  EXPECT_TRUE(p.isOnScale);
  ASSERT_EQ(s.scale->props.size(), 1u);
  EXPECT_EQ(s.player->prop.get(), nullptr);
  test::ExpectVec(p.object().transform().position(), Vec3(10.f, 5.2f, 15.7f));
  test::ExpectSameRotation(p.object().transform().rotation(), turned);

  s.Release(s.ScreenOf(test::kSinglePoint));
  Step(s.world, 50);
  test::ExpectVec(p.object().transform().position(), Vec3(10.f, 5.2f, 15.7f));
  EXPECT_EQ(s.display->text, "40");
  EXPECT_EQ(s.display->color, ElectronicScale::kBlack);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
}

// Several props go to their slots by id, whatever the order of arrival;
// taking one of two off puts the other back at the single point.
TEST_F(ScaleTest, TwoPropsTakeTheirAuthoredSlotsAndOneLeftReturnsToTheSinglePoint) {
  PlayScene s;
  Prop& a = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 30, 1);
  Prop& b = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 50, 0);
  Step(s.world);
  s.MoveOntoScale(a);
  Step(s.world);
  test::ExpectVec(a.object().transform().position(), test::kSinglePoint);
  s.MoveOntoScale(b);
  Step(s.world);

  ASSERT_EQ(s.scale->props.size(), 2u);
  test::ExpectVec(a.object().transform().position(), test::kSlot1);
  test::ExpectSameRotation(a.object().transform().rotation(), QuatFromEuler(test::kSlotRot1));
  test::ExpectVec(b.object().transform().position(), test::kSlot0);
  test::ExpectSameRotation(b.object().transform().rotation(), QuatFromEuler(test::kSlotRot0));

  a.TakeAway();
  EXPECT_FALSE(a.isOnScale);
  ASSERT_EQ(s.scale->props.size(), 1u);
  test::ExpectVec(b.object().transform().position(), test::kSinglePoint);
  test::ExpectSameRotation(b.object().transform().rotation(), QuatFromEuler(test::kSlotRot0));
  Step(s.world, 50);
  EXPECT_EQ(s.display->text, "50");
}

// Each count-up runs its full 0.5 s; the later one's completion leaves the total.
TEST_F(ScaleTest, OverlappingCountUpsEndOnTheTotal) {
  PlayScene s;
  Prop& a = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 100, 0);
  Prop& b = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 80, 1);
  Step(s.world);
  s.MoveOntoScale(a);
  Step(s.world);
  EXPECT_TRUE(s.Playing(DataManager::audio_Number));
  Step(s.world, 20);
  s.MoveOntoScale(b);
  Step(s.world);  // second count-up starts 0.21 s into the first
  Step(s.world, 49);
  EXPECT_NE(s.display->text, "180");
  Step(s.world);  // 0.5 s after the second drop
  EXPECT_EQ(s.display->text, "180");
  EXPECT_EQ(s.scale->numNow(), 180);
  EXPECT_FALSE(s.scale->isChange());
  EXPECT_FALSE(s.Playing(DataManager::audio_Number));
  Step(s.world, 30);
  EXPECT_EQ(s.display->text, "180");
}

TEST_F(ScaleTest, OneUnderTheTargetTheLevelGoesOn) {
  PlayScene s(100);
  Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 99);
  Step(s.world);
  s.MoveOntoScale(p);
  Step(s.world, 51);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  EXPECT_EQ(s.TopPanel(), "none");
  EXPECT_EQ(s.display->text, "99");
  EXPECT_EQ(s.display->color, ElectronicScale::kBlack);
  Step(s.world, 100);
  EXPECT_FALSE(s.Played(DataManager::audio_Win));
  EXPECT_FALSE(s.Played(DataManager::audio_ElectronicScaleBroken));
}

// t = 0 Ending and the result panel with both views hidden; 0.5 s green;
// 0.9 s the win view, from the scale's own routine.
TEST_F(ScaleTest, ExactlyTheTargetTurnsGreenAndWins) {
  PlayScene s(100);
  Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 100);
  Step(s.world);
  s.MoveOntoScale(p);
  Step(s.world);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Ending);
  EXPECT_EQ(s.TopPanel(), "OverPanel");
  EXPECT_FALSE(s.winView->activeSelf());
  EXPECT_FALSE(s.failView->activeSelf());
  EXPECT_EQ(s.world.scheduler().CountFor(*s.scale), 1u);

  Step(s.world, 49);
  EXPECT_EQ(s.display->color, ElectronicScale::kBlack);
  Step(s.world);  // 0.5 s
  EXPECT_EQ(s.display->text, "100");
  EXPECT_EQ(s.display->color, ElectronicScale::kGreen);
  Step(s.world, 39);
  EXPECT_FALSE(s.winView->activeSelf());
  Step(s.world);  // 0.9 s
  EXPECT_TRUE(s.winView->activeSelf());
  EXPECT_FALSE(s.failView->activeSelf());
  EXPECT_TRUE(s.Played(DataManager::audio_Win));
  EXPECT_TRUE(s.scale->object().activeSelf());
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Ending);
}

// Above the target: Ending at once, the display flashes red while it still
// counts, then the scale bursts (run by the outcome manager) and fails.
TEST_F(ScaleTest, AboveTheTargetEndsAtOnceAndFails) {
  PlayScene s(100);
  Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 101);
  Step(s.world);
  s.MoveOntoScale(p);
  Step(s.world);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Ending);
  EXPECT_EQ(s.TopPanel(), "OverPanel");
  EXPECT_EQ(s.display->color, ElectronicScale::kRed);
  EXPECT_TRUE(s.Played(DataManager::audio_ElectronicScaleBroken));
  EXPECT_EQ(s.world.scheduler().CountFor(*s.scale), 0u);

  Step(s.world, 50);
  EXPECT_EQ(s.display->text, "101");
  EXPECT_EQ(s.display->color.r, 1.f);  // still flashing: red, not green
  Step(s.world, 50);                   // 1 s
  EXPECT_EQ(s.display->color, ElectronicScale::kBlack);
  EXPECT_FALSE(s.scale->object().activeSelf());
  EXPECT_TRUE(s.brokenScale->activeSelf());
  Step(s.world, 100);  // 2 s
  EXPECT_TRUE(s.failView->activeSelf());
  EXPECT_FALSE(s.winView->activeSelf());
  EXPECT_TRUE(s.Played(DataManager::audio_Fail));
  EXPECT_FALSE(s.Played(DataManager::audio_Win));
}

// Weights the checker lets through (their bounds are authored) may sum past
// the 32-bit range: the total stops at its end instead of wrapping to a
// negative count that would never end the level.
TEST_F(ScaleTest, ATotalPastTheIntegerRangeStopsAtItsEndAndFails) {
  PlayScene s(2000000000);
  Prop& a = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 1500000000, 0);
  Prop& b = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 1500000000, 1);
  a.maxWeight = b.maxWeight = 2000000000;
  Step(s.world);
  s.MoveOntoScale(a);
  Step(s.world, 60);
  ASSERT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  s.MoveOntoScale(b);
  Step(s.world, 60);
  EXPECT_EQ(s.scale->props.size(), 2u);
  EXPECT_EQ(s.display->text, "2147483647");
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Ending);
  EXPECT_EQ(s.TopPanel(), "OverPanel");
}

// Taking the last prop off recounts to 0 and tests the target like any
// recount: a target of 0 is then reached exactly.
TEST_F(ScaleTest, ATargetOfZeroEndsTheLevelWhenTheLastPropIsTakenOff) {
  PlayScene s(0);
  Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), -5);  // weights may leave their bounds
  Step(s.world);
  s.MoveOntoScale(p);
  Step(s.world, 51);
  ASSERT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
  ASSERT_EQ(s.display->text, "-5");

  s.Press(s.ScreenOf(p));
  Step(s.world);
  EXPECT_FALSE(p.isOnScale);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Ending);
  EXPECT_EQ(s.TopPanel(), "OverPanel");
  Step(s.world, 50);
  EXPECT_EQ(s.display->text, "0");
  EXPECT_EQ(s.display->color, ElectronicScale::kGreen);
  Step(s.world, 40);
  EXPECT_TRUE(s.winView->activeSelf());
}

// A level set-up while a count-up of the previous level runs: the old
// count-up no longer writes, so the new level shows 0 (not the old total,
// and not green because the old total happens to be the new target); the new
// level's own counts are exact.
TEST_F(ScaleTest, ALevelSetUpStopsTheOldCountUpWriting) {
  PlayScene s(1000);
  Prop& old = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 60);
  Step(s.world);
  s.MoveOntoScale(old);
  Step(s.world, 10);
  ASSERT_TRUE(s.scale->isChange());

  s.world.Destroy(old.object());  // the level object goes with its props
  s.scale->Init();
  s.map->passLevelCondition = 60;  // the new level's target
  EXPECT_EQ(s.display->text, "0");
  Step(s.world, 60);
  EXPECT_EQ(s.display->text, "0");
  EXPECT_EQ(s.scale->numNow(), 0);
  EXPECT_EQ(s.display->color, ElectronicScale::kBlack);
  EXPECT_TRUE(s.scale->props.empty());

  Prop& fresh = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 25);
  Step(s.world);
  s.MoveOntoScale(fresh);
  Step(s.world, 51);
  EXPECT_EQ(s.display->text, "25");
  EXPECT_FALSE(s.scale->isChange());
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
}

// An object tagged "Prop" without a Prop component is logged once and ignored.
TEST_F(ScaleTest, ATaggedObjectWithoutAPropIsIgnored) {
  PlayScene s;
  Object& impostor = s.world.CreateObject("Impostor");
  impostor.tag = DataManager::tag_Prop;
  impostor.layer = test::kPropLayer;
  impostor.Add<BoxCollider>().isTrigger = true;
  Step(s.world);

  testing::internal::CaptureStderr();
  impostor.transform().SetPosition(test::kDropPoint);
  Step(s.world, 5);
  const std::string log = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t at = log.find("no Prop component"); at != std::string::npos;
       at = log.find("no Prop component", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u);
  EXPECT_NE(log.find("Impostor"), std::string::npos);
  EXPECT_TRUE(s.scale->props.empty());
  EXPECT_EQ(s.display->text, "0");
  EXPECT_FALSE(s.scale->isChange());

  Prop& p = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 40);
  Step(s.world);
  s.MoveOntoScale(p);
  Step(s.world, 51);
  EXPECT_EQ(s.display->text, "40");
}

// A prop whose id has no slot in the layout is logged and stood at the single
// point; it still counts and can be taken off.
TEST_F(ScaleTest, APropIdOutsideTheLayoutStandsAtTheSinglePoint) {
  PlayScene s;
  Prop& a = s.AddProp("Coin", Vec3(7.f, 5.f, 12.f), 30, 0);
  Prop& b = s.AddProp("Stone", Vec3(13.f, 5.f, 12.f), 50, 7);
  Step(s.world);
  s.MoveOntoScale(a);
  Step(s.world);
  testing::internal::CaptureStderr();
  s.MoveOntoScale(b);
  Step(s.world);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("id 7"), std::string::npos);

  ASSERT_EQ(s.scale->props.size(), 2u);
  test::ExpectVec(a.object().transform().position(), test::kSlot0);
  test::ExpectVec(b.object().transform().position(), test::kSinglePoint);
  EXPECT_TRUE(b.isOnScale);
  Step(s.world, 50);
  EXPECT_EQ(s.display->text, "80");

  b.TakeAway();
  test::ExpectVec(a.object().transform().position(), test::kSinglePoint);
  Step(s.world, 51);
  EXPECT_EQ(s.display->text, "30");
}

}  // namespace
}  // namespace tare
