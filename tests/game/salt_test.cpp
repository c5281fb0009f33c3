// The salt bag over the pile and over the iron pan, and the pan boiling dry
// on the burner: timelines to the frame at the fixed 0.01 s step.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/props/liquids/IronPan.h"
#include "game/props/liquids/SaltBag.h"
#include "tests/game/KitchenFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

// Held somewhere off its rest pose when the contact comes.
const Vec3 kDragged{6.5f, 6.f, 10.5f};

// A bag, the pile, a pan of salt water with its badge, crust, water and
// steam, and the burner with its flame. Everything stands well off the scale.
struct SaltScene : test::KitchenScene {
  SaltBag* bag = nullptr;
  Prop* pile = nullptr;
  Object* overPile = nullptr;
  Object* overPan = nullptr;
  IronPan* pan = nullptr;
  Object* crust = nullptr;
  MeshRenderer* water = nullptr;
  Object* burner = nullptr;
  Object* onBurner = nullptr;
  ParticleEffect* salt = nullptr;
  ParticleEffect* fire = nullptr;
  ParticleEffect* steam = nullptr;
  CanvasWeight* panBadge = nullptr;

  explicit SaltScene(float pileY = 5.f) {
    bag = &AddProp<SaltBag>("SaltBag", Vec3(6.f, 5.f, 10.f), 50);
    bag->weightReduce_SaltPile = 10;
    bag->weightReduce_ironPan = 10;
    salt = &Effect("effect_Salt", &bag->object());
    bag->effect_Salt = salt;
    pile = &AddProp(DataManager::name_SaltPile, Vec3(8.f, pileY, 10.f), 0);
    bag->saltPile = &pile->object();
    overPile = &Marker("target_SaltPile", Vec3(8.f, 6.5f, 10.f), Vec3(0.f, 0.f, 120.f));
    bag->target_SaltPile = overPile;

    pan = &AddProp<IronPan>(DataManager::name_IronPan, Vec3(12.f, 5.f, 10.f), 500);
    pan->minWeight = 200;
    pan->maxWeight = 1000;
    pan->changeWeight = 300;
    panBadge = &AddBadge(*pan);
    Object& w = world.CreateObject("Water", &pan->object());
    water = &w.Add<MeshRenderer>();
    water->material.SetFloat(material::kLiquidHigh, 0.6f);
    pan->material_WaterIronPan = water;
    crust = &world.CreateObject("SaltCrust", &pan->object());
    crust->transform().SetLocalPosition(Vec3(0.f, -0.3f, 0.f));
    pan->saltPile = crust;
    steam = &Effect("effect_Steam", &pan->object());
    pan->effect_Steam = steam;
    overPan = &Marker("target_IronPan", Vec3(12.f, 6.5f, 10.f), Vec3(0.f, 0.f, -120.f));
    bag->target_IronPan = overPan;
    bag->ironPan = pan;

    burner = &AddProp(DataManager::name_AlcoholBurner, Vec3(14.f, 5.f, 12.f), 80).object();
    fire = &Effect("effect_Fire", burner);
    fire->Play();
    pan->effect_Fire = fire;
    onBurner = &Marker("target_AlcoholBurner", Vec3(14.f, 5.6f, 12.f));
    pan->target_AlcoholBurner = onBurner;

    test::Step(world);  // rest poses, cue sources
  }

  void DragBag(Object& onto) {
    bag->object().transform().SetPosition(kDragged);
    Contact(*bag, onto);
  }
  // The pan's whole boiling, from its contact to its end.
  void BoilPan() {
    Contact(*pan, *burner);
    StepTo(250);
  }
};

class SaltTest : public ::testing::Test {};

// ---------------------------------------------------------------- the pile

// The pile grows by 0.05 per pour but never above world height 5.15; one set
// higher comes down to it. The rise waits 0.1 s after the bag has turned.
TEST_F(SaltTest, PileRisesByAStepUpToTheCeiling) {
  struct Case {
    float startY, endY;
  };
  for (const Case c : {Case{5.f, 5.05f}, Case{5.12f, 5.15f}, Case{5.15f, 5.15f}, Case{5.4f, 5.15f}}) {
    SCOPED_TRACE(c.startY);
    SaltScene s(c.startY);
    s.DragBag(s.pile->object());
    s.StepTo(30);
    EXPECT_NEAR(s.pile->object().transform().position().y, c.startY, 1e-5f);
    s.StepTo(65);
    EXPECT_NEAR(s.pile->object().transform().position().y, (c.startY + c.endY) / 2.f, 1e-4f);
    s.StepTo(100);
    EXPECT_NEAR(s.pile->object().transform().position().y, c.endY, 1e-5f);
    ExpectBackAtRest(*s.bag);
  }
}

// With salt the bag turns over the pile in 0.2 s, pours (effect, cue, pulse,
// the whole amount off, unclamped) and returns at 1.0 s; an empty bag (at or
// below its minimum) makes the same moves with nothing falling and returns
// at 0.4 s. The pile rises in both.
TEST_F(SaltTest, PourOverThePileFollowsItsTimelineWithOrWithoutSalt) {
  struct Case {
    int32_t weight, minWeight, after;
    bool salted;
    int end;  // frame of the ending
  };
  for (const Case c : {Case{50, 0, 40, true, 100}, Case{5, 0, -5, true, 100}, Case{0, 0, 0, false, 40},
                       Case{-3, 0, -3, false, 40}}) {
    SCOPED_TRACE(c.weight);
    SaltScene s;
    s.bag->weight = c.weight;
    s.bag->minWeight = c.minWeight;
    const Vec3 rest = s.bag->initPos();
    s.DragBag(s.pile->object());
    ExpectBusy(*s.bag);
    EXPECT_EQ(s.player->prop.get(), nullptr);

    s.StepTo(10);
    ExpectVec(s.bag->object().transform().position(), (kDragged + Vec3(8.f, 6.5f, 10.f)) / 2.f);
    s.StepTo(19);
    EXPECT_FALSE(s.salt->playing);
    EXPECT_EQ(s.bag->weight, c.weight);
    s.StepTo(20);
    ExpectVec(s.bag->object().transform().position(), Vec3(8.f, 6.5f, 10.f));
    ExpectSameRotation(s.bag->object().transform().rotation(), s.overPile->transform().rotation());
    EXPECT_EQ(s.salt->playing, c.salted);
    EXPECT_EQ(s.Playing(DataManager::audio_Salt), c.salted);
    EXPECT_EQ(s.pulses(), c.salted ? 1 : 0);
    EXPECT_EQ(s.bag->weight, c.after);

    s.StepTo(c.end - 1);
    ExpectBusy(*s.bag);
    s.StepTo(c.end);
    ExpectBackAtRest(*s.bag);
    ExpectVec(s.bag->object().transform().position(), rest);
    EXPECT_FALSE(s.salt->playing);
    EXPECT_FALSE(s.Playing(DataManager::audio_Salt));
    EXPECT_NEAR(s.pile->object().transform().position().y, 5.05f, 1e-5f);
    EXPECT_EQ(s.bag->weight, c.after);
    EXPECT_EQ(s.pile->weight, 0);  // the pile is scenery: the salt goes into no weight
  }
}

// ---------------------------------------------------------------- the pan

// Full water (500) boils off on the burner: the pan jumps there keeping its
// turn, steam replaces the flame while the water sinks and the crust rises
// over 1 s, and at 2.5 s weight and minimum become 300 with " -300" on the
// badge. A second contact finds it dry and puts it straight back.
TEST_F(SaltTest, PanBoilsDryToItsChangeWeight) {
  SaltScene s;
  const Quat turned = QuatFromEuler(Vec3(0.f, 30.f, 0.f));
  s.pan->object().transform().SetRotation(turned);
  s.Contact(*s.pan, *s.burner);
  ExpectBusy(*s.pan);
  ExpectVec(s.pan->object().transform().position(), Vec3(14.f, 5.6f, 12.f));
  ExpectSameRotation(s.pan->object().transform().rotation(), turned);
  EXPECT_EQ(s.pulses(), 1);
  EXPECT_FALSE(s.fire->playing);
  EXPECT_TRUE(s.steam->playing);
  EXPECT_TRUE(s.Playing(DataManager::audio_SteamWater));
  EXPECT_TRUE(s.pan->evaporating());

  s.StepTo(50);
  EXPECT_NEAR(s.pan->evaporationValue(), 0.3f, 1e-4f);
  // Drawn each frame from the value the tween left the frame before.
  EXPECT_NEAR(s.water->material.GetFloat(material::kLiquidHigh), 0.3f, 0.007f);
  EXPECT_NEAR(s.crust->transform().localPosition().y, -0.15f, 1e-4f);

  s.StepTo(99);
  EXPECT_TRUE(s.Playing(DataManager::audio_SteamWater));
  EXPECT_FALSE(s.fire->playing);
  s.StepTo(100);
  EXPECT_FALSE(s.pan->evaporating());
  EXPECT_FLOAT_EQ(s.water->material.GetFloat(material::kLiquidHigh), 0.f);
  EXPECT_TRUE(s.water->object().activeSelf());
  EXPECT_NEAR(s.crust->transform().localPosition().y, 0.f, 1e-6f);
  EXPECT_FALSE(s.Playing(DataManager::audio_SteamWater));
  EXPECT_TRUE(s.fire->playing);
  EXPECT_FALSE(s.steam->playing);

  s.StepTo(249);
  ExpectBusy(*s.pan);
  EXPECT_EQ(s.pan->weight, 500);
  EXPECT_FALSE(s.pan->isEvaporation);
  s.StepTo(250);
  ExpectBackAtRest(*s.pan);
  EXPECT_EQ(s.pan->weight, 300);
  EXPECT_EQ(s.pan->minWeight, 300);
  EXPECT_TRUE(s.pan->isEvaporation);
  EXPECT_EQ(s.panBadge->text_ReduceWeight->text, " -300");
  EXPECT_TRUE(s.panBadge->text_ReduceWeight->object().activeSelf());
  EXPECT_EQ(s.pulses(), 1);

  s.Contact(*s.pan, *s.burner);
  ExpectBackAtRest(*s.pan);
  s.StepTo(50);
  EXPECT_EQ(s.pulses(), 1);
  EXPECT_TRUE(s.fire->playing);
  EXPECT_EQ(s.Count(DataManager::audio_SteamWater, "play"), 1);
}

// Before the pan has boiled dry the bag goes straight back; after, it pours:
// the bag loses the amount at 0.2 s and the pan gains it, and all ends at
// 0.8 s. The next boil sets the pan back to 300: the salt's weight is lost.
TEST_F(SaltTest, PanTakesSaltOnlyOnceBoiledDryAndLosesItToTheNextBoil) {
  SaltScene s;
  s.DragBag(s.pan->object());
  ExpectBackAtRest(*s.bag);
  s.StepTo(30);
  EXPECT_EQ(s.bag->weight, 50);
  EXPECT_EQ(s.pan->weight, 500);
  EXPECT_FALSE(s.salt->playing);
  EXPECT_EQ(s.pulses(), 0);

  s.BoilPan();
  ASSERT_EQ(s.pan->weight, 300);
  const int pulsesBefore = s.pulses();
  s.DragBag(s.pan->object());
  s.StepTo(20);
  ExpectVec(s.bag->object().transform().position(), Vec3(12.f, 6.5f, 10.f));
  EXPECT_EQ(s.bag->weight, 40);
  EXPECT_EQ(s.pan->weight, 310);
  s.StepTo(79);
  ExpectBusy(*s.bag);
  s.StepTo(80);
  ExpectBackAtRest(*s.bag);

  s.BoilPan();
  EXPECT_EQ(s.pan->weight, 300);
  EXPECT_EQ(s.pan->minWeight, 300);
  EXPECT_EQ(s.pulses(), pulsesBefore + 2);  // the salting's and the second boil's
}

// Salting a dry pan: each of the two tests only its own bound, and an empty
// bag still moves over the pan, waits and returns.
TEST_F(SaltTest, SaltingTheDryPanTestsEachPropsOwnBound) {
  struct Case {
    const char* label;
    int32_t bagWeight, panMax;
    int32_t bagAfter, panAfter;
    bool salted;
  };
  for (const Case c : {Case{"salt moves", 50, 1000, 40, 310, true}, Case{"empty bag", 0, 1000, 0, 300, false},
                       Case{"full pan", 50, 300, 40, 300, true}}) {
    SCOPED_TRACE(c.label);
    SaltScene s;
    s.BoilPan();
    s.bag->weight = c.bagWeight;
    s.pan->maxWeight = c.panMax;
    const int pulsesBefore = s.pulses();
    s.DragBag(s.pan->object());
    s.StepTo(19);
    EXPECT_EQ(s.bag->weight, c.bagWeight);
    EXPECT_FALSE(s.salt->playing);
    s.StepTo(20);
    ExpectSameRotation(s.bag->object().transform().rotation(), s.overPan->transform().rotation());
    EXPECT_EQ(s.bag->weight, c.bagAfter);
    EXPECT_EQ(s.pan->weight, c.panAfter);
    EXPECT_EQ(s.salt->playing, c.salted);
    EXPECT_EQ(s.Playing(DataManager::audio_Salt), c.salted);
    EXPECT_EQ(s.pulses(), pulsesBefore + (c.salted ? 1 : 0));
    s.StepTo(79);
    ExpectBusy(*s.bag);
    s.StepTo(80);
    ExpectBackAtRest(*s.bag);
    EXPECT_FALSE(s.salt->playing);
    EXPECT_FALSE(s.Playing(DataManager::audio_Salt));
  }
}

// ---------------------------------------------------------------- no match and missing content

// A name without an entry, or an entry whose authored partners are missing,
// puts the prop back at once; nothing moves, sounds or changes weight, and a
// missing partner is named in the error log.
TEST_F(SaltTest, UnknownPartnerOrMissingContentPutsThePropBack) {
  struct Case {
    const char* label;
    bool holdPan;
    const char* partner;
    std::function<void(SaltScene&)> breakContent;
    const char* logged;  // empty: no error expected
  };
  const Case cases[] = {
      {"bag on a glass", false, DataManager::name_Water, nullptr, ""},
      {"bag on the burner", false, DataManager::name_AlcoholBurner, nullptr, ""},
      {"pan on the pile", true, DataManager::name_SaltPile, nullptr, ""},
      {"bag without its pile", false, DataManager::name_SaltPile, [](SaltScene& s) { s.bag->saltPile = {}; },
       "saltPile"},
      {"bag without its pan", false, DataManager::name_IronPan,
       [](SaltScene& s) { s.bag->ironPan = nullptr; }, "ironPan"},
      {"pan without its water", true, DataManager::name_AlcoholBurner,
       [](SaltScene& s) { s.pan->material_WaterIronPan = nullptr; }, "material_WaterIronPan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SaltScene s;
    if (c.breakContent) c.breakContent(s);
    Prop& held = c.holdPan ? static_cast<Prop&>(*s.pan) : *s.bag;
    Object& partner = s.world.CreateObject(c.partner);
    partner.tag = DataManager::tag_Prop;
    held.object().transform().SetPosition(kDragged);

    testing::internal::CaptureStderr();
    s.Contact(held, partner);
    const std::string log = testing::internal::GetCapturedStderr();

    ExpectBackAtRest(held);
    EXPECT_EQ(s.player->prop.get(), nullptr);
    if (*c.logged)
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("error"), std::string::npos) << log;
    s.StepTo(300);
    ExpectBackAtRest(held);
    EXPECT_EQ(s.bag->weight, 50);
    EXPECT_EQ(s.pan->weight, 500);
    EXPECT_NEAR(s.pile->object().transform().position().y, 5.f, 1e-6f);
    EXPECT_EQ(s.pulses(), 0);
    EXPECT_TRUE(s.recording().Played().empty());
    EXPECT_TRUE(s.fire->playing);
  }
}

}  // namespace
}  // namespace tare
