// The ice cream melting step by step and the ice melting into water on the
// burner: timelines to the frame at the fixed 0.01 s step.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/props/liquids/Ice.h"
#include "game/props/liquids/IceCream.h"
#include "tests/game/KitchenFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

const Vec3 kDragged{6.5f, 6.f, 10.5f};
const Vec3 kOnBurner{14.f, 5.6f, 12.f};

// The ice cream as authored: weight, minimum, weight per step, and whether
// it carries its skinned mesh.
struct Cream {
  int32_t weight = 100, minWeight = 40, step = 20;
  bool skinned = true;
};

// An ice cream (100, minimum 40, 20 per step by default) and a block of ice with the
// water it turns into, and the burner with its flame and steam.
struct IceScene : test::KitchenScene {
  IceCream* cream = nullptr;
  SkinnedMesh* body = nullptr;
  Ice* ice = nullptr;
  Prop* water = nullptr;
  Object* burner = nullptr;
  ParticleEffect* fire = nullptr;
  ParticleEffect* steam = nullptr;

  explicit IceScene(Cream c = {}) {
    burner = &AddProp(DataManager::name_AlcoholBurner, Vec3(14.f, 5.f, 12.f), 80).object();
    Object& onBurner = Marker("target_AlcoholBurner", kOnBurner);
    fire = &Effect("effect_Fire", burner);
    fire->Play();
    steam = &Effect("effect_Steam");

    cream = &AddProp<IceCream>("IceCream", Vec3(6.f, 5.f, 10.f), c.weight);
    cream->minWeight = c.minWeight;
    cream->weightReduce_AlcoholBurner = c.step;
    cream->target_AlcoholBurner = &onBurner;
    if (c.skinned) body = &cream->object().Add<SkinnedMesh>();

    ice = &AddProp<Ice>(DataManager::name_Ice, Vec3(9.f, 5.f, 10.f), 30);
    ice->target_AlcoholBurner = &onBurner;
    ice->effect_Fire = fire;
    ice->effect_Steam = steam;
    water = &AddProp(DataManager::name_Water, Vec3(9.f, 5.f, 10.f), 25);
    water->object().SetActive(false);
    ice->water = &water->object();

    test::Step(world);  // rest poses, melting steps, cue sources
  }

  float blend() const { return body->GetBlendShapeWeight(0); }
  void Drag(Prop& p, Object& onto) {
    p.object().transform().SetPosition(kDragged);
    Contact(p, onto);
  }
};

class IceTest : public ::testing::Test {};

// ---------------------------------------------------------------- ice cream

// The steps are counted at the first frame from the weight above the minimum;
// each contact shrinks the body by one equal share, going to 100 on the step
// that would reach 90 or more, and takes the whole step of weight while the
// weight is above the minimum (unclamped).
TEST_F(IceTest, IceCreamMeltsOneEqualShareAndOneStepOfWeightPerContact) {
  struct Case {
    const char* label;
    Cream cream;
    int32_t steps;
    std::vector<float> blends;
    std::vector<int32_t> weights;
  };
  const Case cases[] = {
      {"three steps", {100, 40, 20, true}, 3, {33.333f, 66.667f, 100.f, 100.f}, {80, 60, 40, 40}},
      {"less than a step above", {50, 40, 20, true}, 0, {100.f, 100.f}, {30, 30}},
      {"steps that overshoot", {100, 0, 30, true}, 3, {33.333f, 66.667f, 100.f, 100.f}, {70, 40, 10, -20}},
      {"no step", {100, 40, 0, true}, 0, {100.f}, {100}},
      {"ten steps, the ninth reaching 90",
       {100, 0, 10, true},
       10,
       {10.f, 20.f, 30.f, 40.f, 50.f, 60.f, 70.f, 80.f, 100.f, 100.f},
       {90, 80, 70, 60, 50, 40, 30, 20, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IceScene s(c.cream);
    EXPECT_EQ(s.cream->shrinkNum(), c.steps);
    for (size_t i = 0; i < c.blends.size(); ++i) {
      SCOPED_TRACE(i);
      s.Drag(*s.cream, *s.burner);
      s.StepTo(100);
      EXPECT_NEAR(s.blend(), c.blends[i], 1e-3f);
      EXPECT_EQ(s.cream->weight, c.weights[i]);
      ExpectBackAtRest(*s.cream);
    }
  }
}

// On the burner at once (turn kept) with the burner cue; the body shrinks
// over 0.5 s; at 1 s the cue stops, the weight drops and it goes back. No
// pulse in this one.
TEST_F(IceTest, IceCreamMeltStepFollowsItsTimeline) {
  IceScene s;
  const Quat turned = QuatFromEuler(Vec3(0.f, 40.f, 0.f));
  s.cream->object().transform().SetRotation(turned);
  s.Drag(*s.cream, *s.burner);
  ExpectBusy(*s.cream);
  ExpectVec(s.cream->object().transform().position(), kOnBurner);
  ExpectSameRotation(s.cream->object().transform().rotation(), turned);
  EXPECT_TRUE(s.Playing(DataManager::audio_AlcoholBurner));
  EXPECT_TRUE(s.cream->shrinking());

  s.StepTo(25);
  // Drawn each frame from the value the tween left the frame before.
  EXPECT_NEAR(s.blend(), 100.f / 6.f, 0.7f);
  s.StepTo(49);
  EXPECT_TRUE(s.cream->shrinking());
  s.StepTo(50);
  EXPECT_FALSE(s.cream->shrinking());
  EXPECT_NEAR(s.blend(), 100.f / 3.f, 1e-3f);

  s.StepTo(99);
  ExpectBusy(*s.cream);
  EXPECT_EQ(s.cream->weight, 100);
  EXPECT_TRUE(s.Playing(DataManager::audio_AlcoholBurner));
  s.StepTo(100);
  EXPECT_EQ(s.cream->weight, 80);
  EXPECT_FALSE(s.Playing(DataManager::audio_AlcoholBurner));
  ExpectBackAtRest(*s.cream);
  EXPECT_EQ(s.pulses(), 0);
  EXPECT_TRUE(s.fire->playing);
}

// ---------------------------------------------------------------- ice

// On the burner at once with a pulse, the flame's object hidden, steam and
// its cue; at 0.5 s the ice is hidden and its water shown, the flame back.
// No weight moves: the water carries its own.
TEST_F(IceTest, IceMeltsIntoItsWaterAfterHalfASecond) {
  IceScene s;
  const Quat turned = QuatFromEuler(Vec3(0.f, 15.f, 0.f));
  s.ice->object().transform().SetRotation(turned);
  s.Drag(*s.ice, *s.burner);
  ExpectBusy(*s.ice);
  ExpectVec(s.ice->object().transform().position(), kOnBurner);
  ExpectSameRotation(s.ice->object().transform().rotation(), turned);
  EXPECT_EQ(s.pulses(), 1);
  EXPECT_FALSE(s.fire->object().activeSelf());
  EXPECT_TRUE(s.steam->playing);
  EXPECT_TRUE(s.Playing(DataManager::audio_IceToWater));

  s.StepTo(49);
  ExpectBusy(*s.ice);
  EXPECT_TRUE(s.ice->object().activeSelf());
  EXPECT_FALSE(s.water->object().activeSelf());
  s.StepTo(50);
  EXPECT_FALSE(s.ice->object().activeSelf());
  EXPECT_TRUE(s.water->object().activeSelf());
  EXPECT_TRUE(s.fire->object().activeSelf());
  EXPECT_FALSE(s.steam->playing);
  EXPECT_FALSE(s.Playing(DataManager::audio_IceToWater));
  ExpectBackAtRest(*s.ice);  // hidden, but back at rest all the same
  EXPECT_EQ(s.ice->weight, 30);
  EXPECT_EQ(s.water->weight, 25);

  // The hidden ice has no collider in play: the burner over it starts nothing.
  s.player->prop = s.ice;
  s.burner->transform().SetPosition(s.ice->initPos());
  s.StepTo(52);
  EXPECT_EQ(s.pulses(), 1);
  EXPECT_EQ(s.Count(DataManager::audio_IceToWater, "play"), 1);
}

// ---------------------------------------------------------------- no match and missing content

TEST_F(IceTest, UnknownPartnerOrMissingContentPutsThePropBack) {
  struct Case {
    const char* label;
    bool holdIce;
    const char* partner;
    Cream cream;
    std::function<void(IceScene&)> breakContent;
    const char* logged;  // empty: no error expected
  };
  const Case cases[] = {
      {"ice cream on a glass", false, DataManager::name_Water, {}, nullptr, ""},
      {"ice cream on the pile", false, DataManager::name_SaltPile, {}, nullptr, ""},
      {"ice on a glass", true, DataManager::name_Water, {}, nullptr, ""},
      {"ice cream without a skinned mesh",
       false,
       DataManager::name_AlcoholBurner,
       {100, 40, 20, false},
       nullptr,
       "SkinnedMesh"},
      {"ice cream without its burner place",
       false,
       DataManager::name_AlcoholBurner,
       {},
       [](IceScene& s) { s.cream->target_AlcoholBurner = {}; },
       "target_AlcoholBurner"},
      {"ice without its water",
       true,
       DataManager::name_AlcoholBurner,
       {},
       [](IceScene& s) { s.ice->water = {}; },
       "water"},
      {"ice without the flame",
       true,
       DataManager::name_AlcoholBurner,
       {},
       [](IceScene& s) { s.ice->effect_Fire = nullptr; },
       "effect_Fire"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IceScene s(c.cream);
    if (c.breakContent) c.breakContent(s);
    Prop& held = c.holdIce ? static_cast<Prop&>(*s.ice) : *s.cream;
    Object& partner = s.world.CreateObject(c.partner);
    partner.tag = DataManager::tag_Prop;

    testing::internal::CaptureStderr();
    s.Drag(held, partner);
    const std::string log = testing::internal::GetCapturedStderr();

    ExpectBackAtRest(held);
    if (*c.logged)
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("error"), std::string::npos) << log;
    s.StepTo(150);
    ExpectBackAtRest(held);
    EXPECT_EQ(held.weight, c.holdIce ? 30 : c.cream.weight);
    EXPECT_TRUE(s.ice->object().activeSelf());
    EXPECT_FALSE(s.water->object().activeSelf());
    if (s.body) {
      EXPECT_FLOAT_EQ(s.blend(), 0.f);
    }
    EXPECT_EQ(s.pulses(), 0);
    EXPECT_TRUE(s.recording().Played().empty());
  }
}

}  // namespace
}  // namespace tare
