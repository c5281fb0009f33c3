// The sponge's four routines (squeeze into the glass, dry at the fan, dry on
// the burner, wipe the puddle) and the fan, to the frame at 0.01 s.

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/effects/IceSurface.h"
#include "game/effects/RotationSelf.h"
#include "game/effects/Waterlogging.h"
#include "game/props/liquids/ElectricFan.h"
#include "game/props/liquids/Sponge.h"
#include "game/props/liquids/Water.h"
#include "tests/game/LiquidFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

const Vec3 kDragged{7.f, 6.f, 10.5f};
const Vec3 kOverGlass{6.f, 6.5f, 13.f};
const Vec3 kOverGlassTurn{0.f, 0.f, 30.f};
const Vec3 kAtFan{14.f, 5.5f, 8.f};
const Vec3 kOnBurner{14.f, 5.8f, 12.f};
const Vec3 kOnPuddle{10.f, 4.8f, 6.f};
const Vec3 kOnPuddleTurn{0.f, 40.f, 0.f};

// A sponge (minimum 10, maximum 60) with its skinned mesh, the glass, the fan
// with spinning blades and wind, the burner, and a puddle with its collider.
struct SpongeScene : test::LiquidScene {
  Sponge* sponge = nullptr;
  SkinnedMesh* mesh = nullptr;
  Water* glass = nullptr;
  ParticleEffect* drip = nullptr;
  Object* fanObject = nullptr;
  ElectricFan* fan = nullptr;
  RotationSelf* blades = nullptr;
  ParticleEffect* wind = nullptr;
  Object* burner = nullptr;
  ParticleEffect* steam = nullptr;
  Object* puddleObject = nullptr;
  Waterlogging* puddle = nullptr;
  BoxCollider* puddleBox = nullptr;

  SpongeScene(int32_t weight, int32_t glassWeight = 2, int32_t glassMax = 20) {
    sponge = &AddProp<Sponge>(DataManager::name_Sponge, Vec3(10.f, 5.f, 10.f), weight);
    sponge->minWeight = 10;
    sponge->maxWeight = 60;
    mesh = &world.CreateObject("SpongeMesh", &sponge->object()).Add<SkinnedMesh>();
    drip = &Effect("effect_WaterDrip", &sponge->object());
    sponge->effect_WaterDrip = drip;

    glass = &AddVessel<Water>(DataManager::name_Water, Vec3(6.f, 5.f, 13.f), glassWeight, 0, glassMax);
    sponge->water = glass;
    sponge->weightReduce_Water = 30;
    sponge->target_Water = &Marker("target_Water", kOverGlass, kOverGlassTurn);

    fanObject = &AddProp(DataManager::name_ElectricFan, Vec3(15.f, 5.f, 8.f), 0).object();
    fan = &fanObject->Add<ElectricFan>();
    Object& bladesObject = world.CreateObject("Blades", fanObject);
    blades = &bladesObject.Add<RotationSelf>();
    blades->axis = RotationSelf::Z;
    blades->RotateSpeed = 720.f;
    wind = &Effect("effect_Wind", fanObject);
    fan->rotationSelf = blades;
    fan->effect_Wind = wind;
    sponge->electricFan = fan;
    sponge->weightReduce_ElectricFan = 15;
    sponge->target_ElectricFan = &Marker("target_ElectricFan", kAtFan, Vec3(0.f, 0.f, 80.f));

    burner = &AddProp(DataManager::name_AlcoholBurner, Vec3(15.f, 5.f, 12.f), 80).object();
    steam = &Effect("effect_Steam");
    sponge->effect_Steam = steam;
    sponge->weightReduce_AlcoholBurner = 15;
    sponge->target_AlcoholBurner = &Marker("target_AlcoholBurner", kOnBurner, Vec3(0.f, 0.f, 80.f));

    puddleObject = &world.CreateObject(DataManager::name_Waterlogging);
    puddleObject->tag = DataManager::tag_Prop;
    puddleObject->transform().SetPosition(Vec3(10.f, 4.6f, 6.f));
    puddleBox = &puddleObject->Add<BoxCollider>();
    puddleObject->Add<MeshRenderer>().material.SetFloat(material::kIsWet, 1.f);
    puddle = &puddleObject->Add<Waterlogging>();
    sponge->waterlogging = puddle;
    sponge->weightAdd_Waterlogging = 20;
    sponge->target_Waterlogging = &Marker("target_Waterlogging", kOnPuddle, kOnPuddleTurn);

    test::Step(world);  // rest poses, wetness, blades off, cue sources
  }

  float Humidity() const { return mesh->material.GetFloat(material::kHumidity); }
  float Shape() const { return mesh->GetBlendShapeWeight(0); }
  void Drag(Object& onto) {
    sponge->object().transform().SetPosition(kDragged);
    Contact(*sponge, onto);
  }
};

class SpongeTest : public ::testing::Test {};

// Wet at the first frame exactly when it holds water; the fan's blades stand still.
TEST_F(SpongeTest, StartsWetExactlyWhenItHoldsWater) {
  for (const auto& [weight, wet] : {std::pair{10, 0.f}, std::pair{11, 1.f}, std::pair{5, 0.f}}) {
    SCOPED_TRACE(weight);
    SpongeScene s(weight);
    EXPECT_FLOAT_EQ(s.Humidity(), wet);
    EXPECT_FALSE(s.blades->enabled());
  }
}

// ---------------------------------------------------------------- squeeze

// Holding 40 over a glass with room for 18 (asking at most 30): at once the
// sponge is at the glass's pose, 18 moves (glass full, its level redrawn), the
// squeeze animates 0 -> 100 in 0.3 s, drip and "Sponge" run; at 1 s the drip
// and cue stop, the shape is 0, and the sponge keeps 22 and stays wet.
TEST_F(SpongeTest, SqueezeFillsTheGlassToItsMaximumAndKeepsTheRest) {
  SpongeScene s(50);
  s.Drag(s.glass->object());
  ExpectBusy(*s.sponge);
  ExpectVec(s.sponge->object().transform().position(), kOverGlass);
  ExpectSameRotation(s.sponge->object().transform().rotation(), QuatFromEuler(kOverGlassTurn));
  EXPECT_EQ(s.sponge->weight, 32);
  EXPECT_EQ(s.glass->weight, 20);
  EXPECT_FLOAT_EQ(s.Level(*s.glass), 0.9f);
  EXPECT_TRUE(s.drip->playing);
  EXPECT_TRUE(s.Playing(DataManager::audio_Sponge));
  EXPECT_TRUE(s.sponge->isStartBlend());

  s.StepTo(16);  // the frame's step copies the value the tween left the frame before
  EXPECT_NEAR(s.Shape(), 50.f, 0.5f);
  s.StepTo(30);
  EXPECT_FALSE(s.sponge->isStartBlend());
  EXPECT_EQ(s.sponge->blendValue(), 0);
  const float squeezed = s.Shape();
  EXPECT_GT(squeezed, 95.f);
  s.StepTo(99);
  EXPECT_FLOAT_EQ(s.Shape(), squeezed);  // kept until the end sets it
  EXPECT_TRUE(s.drip->playing);
  s.StepTo(100);
  EXPECT_FALSE(s.drip->playing);
  EXPECT_FLOAT_EQ(s.Shape(), 0.f);
  EXPECT_FALSE(s.Playing(DataManager::audio_Sponge));
  EXPECT_FLOAT_EQ(s.Humidity(), 1.f);
  ExpectBackAtRest(*s.sponge);
  EXPECT_EQ(s.pulses(), 0);
}

// At its minimum nothing moves: no drip, no cue, 0.35 s at the glass, back dry.
TEST_F(SpongeTest, DrySqueezeWaitsAThirdOfASecond) {
  SpongeScene s(10);
  s.Drag(s.glass->object());
  ExpectVec(s.sponge->object().transform().position(), kOverGlass);
  s.StepTo(34);
  ExpectBusy(*s.sponge);
  s.StepTo(35);
  ExpectBackAtRest(*s.sponge);
  EXPECT_EQ(s.sponge->weight, 10);
  EXPECT_EQ(s.glass->weight, 2);
  EXPECT_EQ(s.drip->plays, 0);
  EXPECT_TRUE(s.recording().log.empty());
  EXPECT_FLOAT_EQ(s.Humidity(), 0.f);
}

// Squeezed dry (all its water fits the glass) it shows dry; a second squeeze
// of a refilled sponge starts the blend from 0 again.
TEST_F(SpongeTest, SqueezedDryShowsDryAndEachSqueezeStartsFromZero) {
  SpongeScene s(25, 0, 100);
  s.Drag(s.glass->object());
  s.StepTo(100);
  EXPECT_EQ(s.sponge->weight, 10);
  EXPECT_EQ(s.glass->weight, 15);
  EXPECT_FLOAT_EQ(s.Humidity(), 0.f);

  s.sponge->weight = 40;
  s.Drag(s.glass->object());
  EXPECT_EQ(s.sponge->blendValue(), 0);
  s.StepTo(16);
  EXPECT_NEAR(s.Shape(), 50.f, 0.5f);
  s.StepTo(100);
  EXPECT_EQ(s.sponge->weight, 10);
  ExpectBackAtRest(*s.sponge);
}

// ---------------------------------------------------------------- drying

// In front of the fan (position only): the fan runs (cue, wind, blades)
// for 1 s when wet, 0.5 s when dry; then the whole amount leaves (unclamped,
// only while wet) and the fan stops. No pulse. On the burner: a pulse and
// "AlcoholBurner" wet or dry, steam only when wet, the same waits.
TEST_F(SpongeTest, DryingAtTheFanAndOnTheBurner) {
  struct Case {
    bool atFan;
    int32_t weight, after;
    int end;
  };
  for (const Case c : {Case{true, 20, 5, 100}, Case{true, 40, 25, 100}, Case{true, 10, 10, 50},
                       Case{false, 20, 5, 100}, Case{false, 40, 25, 100}, Case{false, 10, 10, 50}}) {
    SCOPED_TRACE(testing::Message() << (c.atFan ? "fan " : "burner ") << c.weight);
    SpongeScene s(c.weight);
    const bool wet = c.weight > 10;
    const Quat turn = s.sponge->object().transform().rotation();
    const char* cue = c.atFan ? DataManager::audio_Wind : DataManager::audio_AlcoholBurner;
    s.Drag(c.atFan ? *s.fanObject : *s.burner);
    ExpectVec(s.sponge->object().transform().position(), c.atFan ? kAtFan : kOnBurner);
    ExpectSameRotation(s.sponge->object().transform().rotation(), turn);
    EXPECT_TRUE(s.Playing(cue));
    EXPECT_EQ(s.pulses(), c.atFan ? 0 : 1);
    if (c.atFan) {
      EXPECT_TRUE(s.wind->playing);
      EXPECT_TRUE(s.blades->enabled());
    } else {
      EXPECT_EQ(s.steam->playing, wet);
    }

    s.StepTo(c.end - 1);
    ExpectBusy(*s.sponge);
    EXPECT_EQ(s.sponge->weight, c.weight);
    s.StepTo(c.end);
    ExpectBackAtRest(*s.sponge);
    EXPECT_EQ(s.sponge->weight, c.after);
    EXPECT_FALSE(s.Playing(cue));
    EXPECT_FALSE(s.wind->playing);
    EXPECT_FALSE(s.blades->enabled());
    EXPECT_FALSE(s.steam->playing);
    EXPECT_FLOAT_EQ(s.Humidity(), c.after > 10 ? 1.f : 0.f);
  }
}

// ---------------------------------------------------------------- the puddle

// At once on the puddle's pose; at 0.1 s the puddle starts fading, its
// collider goes off and "RubWater" plays; the sponge rubs along +Z by 1 in
// 0.5 s steps (there, back, there, back); at 2.1 s the cue stops, the weight
// is added (not at the maximum) and the sponge shows wet. The puddle's fade
// runs on to 0.
TEST_F(SpongeTest, WipingThePuddle) {
  for (const auto& [weight, after] : {std::pair{10, 30}, std::pair{60, 60}}) {
    SCOPED_TRACE(weight);
    SpongeScene s(weight);
    s.Drag(*s.puddleObject);
    ExpectVec(s.sponge->object().transform().position(), kOnPuddle);
    ExpectSameRotation(s.sponge->object().transform().rotation(), QuatFromEuler(kOnPuddleTurn));
    s.StepTo(9);
    EXPECT_FALSE(s.puddle->isStartHide());
    EXPECT_TRUE(s.puddleBox->enabled());
    EXPECT_FALSE(s.Played(DataManager::audio_RubWater));
    s.StepTo(10);
    EXPECT_TRUE(s.puddle->isStartHide());
    EXPECT_FALSE(s.puddleBox->enabled());
    EXPECT_TRUE(s.Playing(DataManager::audio_RubWater));

    s.StepTo(60);
    ExpectVec(s.sponge->object().transform().position(), kOnPuddle + Vec3(0.f, 0.f, 1.f));
    s.StepTo(85);
    ExpectVec(s.sponge->object().transform().position(), kOnPuddle + Vec3(0.f, 0.f, 0.5f));
    s.StepTo(110);
    ExpectVec(s.sponge->object().transform().position(), kOnPuddle);
    s.StepTo(160);
    ExpectVec(s.sponge->object().transform().position(), kOnPuddle + Vec3(0.f, 0.f, 1.f));
    s.StepTo(209);
    ExpectBusy(*s.sponge);
    EXPECT_EQ(s.sponge->weight, weight);
    s.StepTo(210);
    ExpectBackAtRest(*s.sponge);
    EXPECT_EQ(s.sponge->weight, after);
    EXPECT_FALSE(s.Playing(DataManager::audio_RubWater));
    EXPECT_FLOAT_EQ(s.Humidity(), 1.f);
    EXPECT_NEAR(s.puddle->hideValue(), 0.f, 1e-5f);
  }
}

// Melted ice becomes a puddle named "Waterlogging" and is wiped like any
// other when the sponge's puddle field refers to its puddle component.
TEST_F(SpongeTest, MeltedIceIsWipedLikeAPuddle) {
  SpongeScene s(20);
  Object& ice = s.world.CreateObject(DataManager::name_IceSurface);
  ice.tag = DataManager::tag_Prop;
  ice.transform().SetPosition(Vec3(4.f, 4.6f, 6.f));
  BoxCollider& box = ice.Add<BoxCollider>();
  ice.Add<MeshRenderer>();
  IceSurface& surface = ice.Add<IceSurface>();
  Waterlogging& melted = ice.Add<Waterlogging>();
  s.sponge->waterlogging = &melted;
  test::Step(s.world);

  surface.Change();
  test::Step(s.world, 100);
  ASSERT_EQ(ice.name, DataManager::name_Waterlogging);
  s.Drag(ice);
  s.StepTo(10);
  EXPECT_TRUE(melted.isStartHide());
  EXPECT_FALSE(box.enabled());
  EXPECT_TRUE(s.puddleBox->enabled());  // the other puddle is not touched
  s.StepTo(210);
  ExpectBackAtRest(*s.sponge);
  EXPECT_EQ(s.sponge->weight, 40);
}

// A routine whose partner is unset is logged and the sponge put back at once.
TEST_F(SpongeTest, AnUnsetPartnerPutsTheSpongeBack) {
  SpongeScene s(30);
  s.sponge->electricFan = nullptr;
  s.Drag(*s.fanObject);
  ExpectBackAtRest(*s.sponge);
  EXPECT_EQ(s.sponge->weight, 30);
  EXPECT_TRUE(s.recording().log.empty());
}

}  // namespace
}  // namespace tare
