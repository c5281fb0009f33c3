// The covered camera transitions between the menu view and the play view.

#include <gtest/gtest.h>

#include "tests/game/PanelFixture.h"

namespace tare {
namespace {

using test::ExpectNear;
using test::ExpectRotation;
using test::PanelScene;
using test::Step;

Vec3 Lerp(Vec3 a, Vec3 b, float p) { return a + (b - a) * p; }

TEST(BigSceneryTest, SetBaseDataSetsTheMenuViewTwoAndAHalfSecondsAfterLoading) {
  PanelScene s;
  s.Launch();  // the loading panel shows in this frame
  Step(s.world, 249);
  ExpectNear(s.camera->transform().position(), test::kCameraStart);
  ASSERT_NE(s.level(), nullptr);
  EXPECT_TRUE(s.level()->activeSelf());
  EXPECT_TRUE(s.playDeco->activeSelf());

  Step(s.world, 1);
  EXPECT_EQ(s.top(), s.loading);
  ExpectNear(s.camera->transform().position(), test::kMenuPos);
  ExpectRotation(s.camera->transform().rotation(), test::kMenuRot);
  ExpectRotation(s.light->transform().rotation(), test::kMenuLight);
  EXPECT_FALSE(s.level()->activeSelf());
  EXPECT_TRUE(s.menuDeco->activeSelf());
  EXPECT_FALSE(s.playDeco->activeSelf());
}

TEST(BigSceneryTest, HideCoversJumpsHoldsAndUncoversIntoThePlayView) {
  PanelScene s;
  s.ToMenu();
  s.start->btn_ClickStart->Click();
  EXPECT_EQ(s.top(), s.cover);
  EXPECT_EQ(s.coverImage->color, Color(1.f, 1.f, 1.f, 0.f));
  EXPECT_FALSE(s.main->object().activeSelf());

  Step(s.world, 25);  // covering while gliding towards the menu approach point
  EXPECT_NEAR(s.coverImage->color.a, 0.5f, 1e-4f);
  ExpectNear(s.camera->transform().position(), Lerp(test::kMenuPos, BigScenery::kMenuApproach, 0.5f));
  Step(s.world, 25);
  EXPECT_FLOAT_EQ(s.coverImage->color.a, 1.f);
  ExpectNear(s.camera->transform().position(), BigScenery::kMenuApproach);

  Step(s.world, 1);  // the jump behind the cover
  ExpectNear(s.camera->transform().position(), BigScenery::kPlayApproach);
  ExpectRotation(s.camera->transform().rotation(), test::kPlayRot);

  Step(s.world, 23);
  EXPECT_FALSE(s.level()->activeSelf());
  EXPECT_FALSE(s.playDeco->activeSelf());
  Step(s.world, 1);  // 0.75 s: uncovering begins, the play view is set up
  EXPECT_TRUE(s.level()->activeSelf());
  EXPECT_TRUE(s.playDeco->activeSelf());
  EXPECT_FALSE(s.menuDeco->activeSelf());
  ExpectRotation(s.light->transform().rotation(), test::kPlayLight);
  EXPECT_FLOAT_EQ(s.coverImage->color.a, 1.f);

  Step(s.world, 24);
  EXPECT_EQ(s.top(), s.cover);
  EXPECT_TRUE(GameState::Of(s.world).IsStatePrepare());
  Step(s.world, 1);  // 1.0 s: the main panel and the action
  EXPECT_EQ(s.top(), s.main);
  EXPECT_TRUE(GameState::Of(s.world).IsStateStart());
  EXPECT_FALSE(s.coverImage->object().activeSelf());
  ExpectNear(s.camera->transform().position(), test::kPlayPos);
  ExpectRotation(s.camera->transform().rotation(), test::kPlayRot);

  // The badge animation restarted at the end of the transition, not at the tap.
  RectTransform* badge = s.badge()->Get<RectTransform>();
  Step(s.world, 30);
  EXPECT_NEAR(badge->anchoredPosition.y, -683.f, 1e-3f);
  Step(s.world, 100);
  EXPECT_FLOAT_EQ(badge->anchoredPosition.y, -114.f);
}

TEST(BigSceneryTest, HideWithoutActionStillEndsOnTheMainPanel) {
  PanelScene s;
  s.ToMenu();
  s.scenery->Hide(nullptr);
  Step(s.world, 100);
  EXPECT_EQ(s.top(), s.main);
  EXPECT_TRUE(GameState::Of(s.world).IsStatePrepare());
  EXPECT_TRUE(s.level()->activeSelf());
  EXPECT_FALSE(s.menuDeco->activeSelf());
  ExpectNear(s.camera->transform().position(), test::kPlayPos);
}

TEST(BigSceneryTest, ShowCoversStillJumpsAndGlidesBackToTheMenu) {
  PanelScene s;
  s.ToPlay();
  s.main->btn_Back->Click();
  Step(s.world, 20);  // the back action runs and starts the transition
  EXPECT_EQ(s.top(), s.cover);
  ASSERT_NE(s.level(), nullptr);
  EXPECT_TRUE(s.level()->activeSelf());  // the level set up again, as created

  Step(s.world, 25);
  EXPECT_NEAR(s.coverImage->color.a, 0.5f, 1e-4f);
  ExpectNear(s.camera->transform().position(), test::kPlayPos);
  Step(s.world, 25);
  EXPECT_FLOAT_EQ(s.coverImage->color.a, 1.f);
  ExpectNear(s.camera->transform().position(), test::kPlayPos);
  EXPECT_TRUE(s.level()->activeSelf());

  Step(s.world, 1);  // the jump completes; uncovering and the menu view begin
  ExpectNear(s.camera->transform().position(), BigScenery::kMenuApproach);
  ExpectRotation(s.camera->transform().rotation(), test::kMenuRot);
  ExpectRotation(s.light->transform().rotation(), test::kMenuLight);
  EXPECT_FALSE(s.level()->activeSelf());
  EXPECT_TRUE(s.menuDeco->activeSelf());
  EXPECT_FALSE(s.playDeco->activeSelf());

  Step(s.world, 25);  // the glide has the default ease, the fade is linear
  ExpectNear(s.camera->transform().position(),
             Lerp(BigScenery::kMenuApproach, test::kMenuPos, ApplyEase(kDefaultEase, 0.5f)));
  EXPECT_NEAR(s.coverImage->color.a, 0.5f, 1e-4f);

  Step(s.world, 24);
  EXPECT_EQ(s.top(), s.cover);
  Step(s.world, 1);
  EXPECT_EQ(s.top(), s.start);
  EXPECT_FALSE(s.coverImage->object().activeSelf());
  ExpectNear(s.camera->transform().position(), test::kMenuPos);
  EXPECT_TRUE(GameState::Of(s.world).IsStatePause());
}

}  // namespace
}  // namespace tare
