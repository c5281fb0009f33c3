// The shared pour between vessels, to the frame at the fixed 0.01 s step:
// tilt 0.2 s, stream and cue from 0.2 s while anything moves, the transfer
// and both levels at 1 s (0.5 s when nothing can move), then the rest pose.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/effects/WaterFlow.h"
#include "game/props/liquids/RedWine.h"
#include "game/props/liquids/RedWineGlass.h"
#include "game/props/liquids/Water.h"
#include "game/props/liquids/WaterMid.h"
#include "tests/game/LiquidFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

const Vec3 kDragged{7.f, 6.f, 10.5f};
const Vec3 kOverReceiver{9.f, 6.8f, 10.f};
const Vec3 kTilt{0.f, 0.f, -100.f};

// A glass "Water" that pours into the medium glass through its medium link.
struct PourScene : test::LiquidScene {
  Water* glass = nullptr;
  WaterMid* mid = nullptr;
  WaterFlow* stream = nullptr;
  Object* pose = nullptr;
  CanvasWeight* midBadge = nullptr;

  PourScene(int32_t glassWeight, int32_t midWeight, int32_t midMax, int32_t reduce) {
    glass = &AddVessel<Water>(DataManager::name_Water, Vec3(6.f, 5.f, 10.f), glassWeight, 0, 10);
    mid = &AddVessel<WaterMid>(DataManager::name_WaterMid, Vec3(10.f, 5.f, 10.f), midWeight, 0, midMax);
    midBadge = &AddBadge(*mid);
    stream = &AddStream("waterFlow_Mid");
    pose = &Marker("target_WaterMid", kOverReceiver, kTilt);
    glass->weightReduce_WaterMid = reduce;
    glass->target_WaterMid = pose;
    glass->waterFlow_Mid = stream;
    glass->waterMid = mid;
    test::Step(world);
  }

  void Pour() {
    glass->object().transform().SetPosition(kDragged);
    Contact(*glass, mid->object());
  }
};

class PourTest : public ::testing::Test {};

// The amount is the request cut by the pourer's minimum and by the
// receiver's maximum; weights change only at 1 s, both inside their bounds,
// and both levels are redrawn then.
TEST_F(PourTest, MovesTheRequestCutByBothBoundsAtTheEnd) {
  struct Case {
    int32_t glass, mid, midMax, reduce, moved;
  };
  for (const Case c : {Case{10, 4, 6, 5, 2}, Case{3, 0, 50, 5, 3}, Case{10, 0, 50, 4, 4}}) {
    SCOPED_TRACE(testing::Message() << c.glass << " into " << c.mid << "/" << c.midMax << " asking " << c.reduce);
    PourScene s(c.glass, c.mid, c.midMax, c.reduce);
    s.Pour();
    ExpectBusy(*s.glass);
    s.StepTo(99);
    EXPECT_EQ(s.glass->weight, c.glass);
    EXPECT_EQ(s.mid->weight, c.mid);
    s.StepTo(100);
    EXPECT_EQ(s.glass->weight, c.glass - c.moved);
    EXPECT_EQ(s.mid->weight, c.mid + c.moved);
    EXPECT_NEAR(s.Level(*s.mid), std::clamp(float(c.mid + c.moved) / float(c.midMax), 0.3f, 0.9f), 1e-6f);
    const float glassLevel = c.glass - c.moved > 0 ? std::clamp(float(c.glass - c.moved) / 10.f, 0.3f, 0.9f) : 0.f;
    EXPECT_NEAR(s.Level(*s.glass), glassLevel, 1e-6f);
    ExpectBackAtRest(*s.glass);
  }
}

// The timeline of a pour that moves something: linear tilt over 0.2 s, then
// stream, "PourWater", one pulse and the tilted level 0.43 at 0.2 s; at 1 s
// stream hidden, cue stopped, back at rest.
TEST_F(PourTest, PourTimelineToTheFrame) {
  PourScene s(10, 4, 6, 5);
  const Vec3 rest = s.glass->initPos();
  s.Pour();
  EXPECT_FLOAT_EQ(s.Level(*s.glass), 0.43f);  // drawn tilted from the start
  EXPECT_EQ(s.player->prop.get(), nullptr);

  s.StepTo(10);
  ExpectVec(s.glass->object().transform().position(), (kDragged + kOverReceiver) / 2.f);
  s.StepTo(19);
  EXPECT_FALSE(s.Shown(*s.stream));
  EXPECT_EQ(s.pulses(), 0);
  EXPECT_FALSE(s.Played(DataManager::audio_PourWater));

  s.StepTo(20);
  ExpectVec(s.glass->object().transform().position(), kOverReceiver);
  ExpectSameRotation(s.glass->object().transform().rotation(), QuatFromEuler(kTilt));
  EXPECT_TRUE(s.Shown(*s.stream));
  EXPECT_TRUE(s.Playing(DataManager::audio_PourWater));
  EXPECT_EQ(s.pulses(), 1);

  s.StepTo(99);
  ExpectBusy(*s.glass);
  EXPECT_TRUE(s.Shown(*s.stream));
  EXPECT_EQ(s.mid->weight, 4);
  s.StepTo(100);
  EXPECT_FALSE(s.Shown(*s.stream));
  EXPECT_FALSE(s.Playing(DataManager::audio_PourWater));
  EXPECT_FALSE(s.Played(DataManager::audio_RedWine));
  EXPECT_EQ(s.pulses(), 1);
  EXPECT_TRUE(s.midBadge->text_AddWeight->object().activeSelf());  // "+2" rises on the receiver
  EXPECT_EQ(s.midBadge->text_AddWeight->text, "+2");
  ExpectBackAtRest(*s.glass);
  ExpectVec(s.glass->object().transform().position(), rest);
}

// A full receiver: the glass tilts for 0.5 s with no stream, sound or pulse
// and goes back; nothing changes weight, no badge moves, and the glass keeps
// showing its liquid at the tilted level.
TEST_F(PourTest, FullReceiverTiltsSilentlyForHalfASecond) {
  PourScene s(8, 6, 6, 5);
  s.Pour();
  s.StepTo(20);
  ExpectVec(s.glass->object().transform().position(), kOverReceiver);
  EXPECT_FALSE(s.Shown(*s.stream));
  s.StepTo(49);
  ExpectBusy(*s.glass);
  s.StepTo(50);
  ExpectBackAtRest(*s.glass);
  EXPECT_EQ(s.glass->weight, 8);
  EXPECT_EQ(s.mid->weight, 6);
  EXPECT_FALSE(s.midBadge->text_AddWeight->object().activeSelf());
  EXPECT_FLOAT_EQ(s.Level(*s.glass), 0.43f);
  EXPECT_TRUE(s.LiquidShown(*s.glass));
  EXPECT_TRUE(s.recording().log.empty());
  EXPECT_EQ(s.pulses(), 0);
}

// An empty pourer hides its liquid object while it tilts and shows it again
// at the end; at its minimum it moves nothing.
TEST_F(PourTest, EmptyPourerHidesItsLiquidWhileTilted) {
  PourScene s(0, 2, 6, 5);
  ASSERT_FLOAT_EQ(s.Level(*s.glass), 0.f);
  s.Pour();
  EXPECT_FALSE(s.LiquidShown(*s.glass));
  s.StepTo(49);
  EXPECT_FALSE(s.LiquidShown(*s.glass));
  EXPECT_FALSE(s.Shown(*s.stream));
  s.StepTo(50);
  EXPECT_TRUE(s.LiquidShown(*s.glass));
  EXPECT_FLOAT_EQ(s.Level(*s.glass), 0.f);
  EXPECT_EQ(s.mid->weight, 2);
  ExpectBackAtRest(*s.glass);
}

// The bottle's scene object is "RedWine": its pour plays "RedWine", not
// "PourWater", on the same timeline.
TEST_F(PourTest, TheWineBottlePlaysItsOwnCue) {
  test::LiquidScene s;
  RedWine& bottle = s.AddVessel<RedWine>(DataManager::name_RedWine, Vec3(6.f, 5.f, 10.f), 9, 0, 10);
  RedWineGlass& wineGlass = s.AddVessel<RedWineGlass>(DataManager::name_RedWineGlass, Vec3(10.f, 5.f, 10.f), 0, 0, 4);
  bottle.weightReduce_RedWineGlass = 3;
  bottle.target_RedWineGlass = &s.Marker("target_RedWineGlass", kOverReceiver, kTilt);
  bottle.redWineFlow = &s.AddStream("redWineFlow");
  bottle.redWineGlass = &wineGlass;
  test::Step(s.world);

  s.Contact(bottle, wineGlass.object());
  s.StepTo(20);
  EXPECT_TRUE(s.Playing(DataManager::audio_RedWine));
  EXPECT_TRUE(s.Shown(*bottle.redWineFlow));
  s.StepTo(100);
  EXPECT_FALSE(s.Playing(DataManager::audio_RedWine));
  EXPECT_FALSE(s.Played(DataManager::audio_PourWater));
  EXPECT_EQ(bottle.weight, 6);
  EXPECT_EQ(wineGlass.weight, 3);
  ExpectBackAtRest(bottle);
}

// A pour link with an unset reference cannot run: it is logged and the glass
// is put back at once instead of crashing the game.
TEST_F(PourTest, AnUnsetLinkPutsThePourerBackAtOnce) {
  PourScene s(10, 0, 50, 5);
  s.glass->waterMid = nullptr;
  s.Pour();
  ExpectBackAtRest(*s.glass);
  EXPECT_TRUE(s.LiquidShown(*s.glass));
  s.StepTo(100);
  EXPECT_EQ(s.glass->weight, 10);
  EXPECT_TRUE(s.recording().log.empty());
}

}  // namespace
}  // namespace tare
