// The glasses, the coconut halves and the passive vessels: boiling, pouring
// into the sponge, pouring over the grey concrete, the coconut link chosen
// by the touched half's id, and the dispatch tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/effects/WaterFlow.h"
#include "game/props/liquids/CocoHalf.h"
#include "game/props/liquids/ConcreteBlock.h"
#include "game/props/liquids/RedWineGlass.h"
#include "game/props/liquids/Sponge.h"
#include "game/props/liquids/Water.h"
#include "game/props/liquids/WaterMid.h"
#include "game/props/liquids/WaterSmall.h"
#include "tests/game/LiquidFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

const Vec3 kDragged{7.f, 6.f, 10.5f};
const Vec3 kOnBurner{13.f, 5.8f, 11.f};

class VesselsTest : public ::testing::Test {};

// The burner with its flame, and the boiling fields of a glass.
struct Burner {
  Object* object = nullptr;
  ParticleEffect* fire = nullptr;
  ParticleEffect* steam = nullptr;
  Object* place = nullptr;

  explicit Burner(test::LiquidScene& s) {
    object = &s.AddProp(DataManager::name_AlcoholBurner, Vec3(13.f, 5.f, 11.f), 80).object();
    fire = &s.Effect("effect_Fire", object);
    fire->Play();
    steam = &s.Effect("effect_Steam");
    place = &s.Marker("target_AlcoholBurner", kOnBurner, Vec3(0.f, 0.f, 45.f));
  }
  template <class Glass>
  void Wire(Glass& g, int32_t reduce) {
    g.weightReduce_AlcoholBurner = reduce;
    g.target_AlcoholBurner = place;
    g.effect_Fire = fire;
    g.effect_Steam = steam;
  }
};

// ---------------------------------------------------------------- boiling

// At the contact the whole amount leaves (only above the minimum, not
// clamped), the glass stands on the burner keeping its turn, one pulse, the
// flame hidden; steam and "BoilWater" only when it held liquid. At 1 s the
// level is redrawn, the flame is back, steam and cue stop. The same for the
// glass and the medium glass.
TEST_F(VesselsTest, BoilingAtAndAboveTheMinimum) {
  struct Case {
    bool medium;
    int32_t weight, after;
    bool steams;
  };
  // Minimum 100, maximum 200.
  for (const Case c : {Case{false, 100, 100, false}, Case{false, 130, 80, true}, Case{false, 180, 130, true},
                       Case{true, 100, 100, false}, Case{true, 130, 80, true}}) {
    SCOPED_TRACE(testing::Message() << (c.medium ? "medium " : "glass ") << c.weight);
    test::LiquidScene s;
    Burner burner(s);
    Prop* glass = nullptr;
    if (c.medium) {
      WaterMid& m = s.AddVessel<WaterMid>(DataManager::name_WaterMid, Vec3(6.f, 5.f, 10.f), c.weight, 100, 200);
      burner.Wire(m, 50);
      glass = &m;
    } else {
      Water& w = s.AddVessel<Water>(DataManager::name_Water, Vec3(6.f, 5.f, 10.f), c.weight, 100, 200);
      burner.Wire(w, 50);
      glass = &w;
    }
    const Quat turned = QuatFromEuler(Vec3(0.f, 25.f, 0.f));
    glass->object().transform().SetRotation(turned);
    test::Step(s.world);
    const float levelBefore = s.Level(*glass);

    glass->object().transform().SetPosition(kDragged);
    s.Contact(*glass, *burner.object);
    ExpectBusy(*glass);
    EXPECT_EQ(glass->weight, c.after);
    ExpectVec(glass->object().transform().position(), kOnBurner);
    ExpectSameRotation(glass->object().transform().rotation(), turned);
    EXPECT_EQ(s.pulses(), 1);
    EXPECT_FALSE(burner.fire->object().activeSelf());
    EXPECT_EQ(burner.steam->playing, c.steams);
    EXPECT_EQ(s.Playing(DataManager::audio_BoilWater), c.steams);
    EXPECT_FLOAT_EQ(s.Level(*glass), levelBefore);

    s.StepTo(99);
    ExpectBusy(*glass);
    EXPECT_FALSE(burner.fire->object().activeSelf());
    EXPECT_FLOAT_EQ(s.Level(*glass), levelBefore);
    s.StepTo(100);
    ExpectBackAtRest(*glass);
    EXPECT_TRUE(burner.fire->object().activeSelf());
    EXPECT_FALSE(burner.steam->playing);
    EXPECT_FALSE(s.Playing(DataManager::audio_BoilWater));
    const float level = c.after > 100 ? std::min(0.9f, std::max(0.3f, c.after / 100.f)) : 0.f;
    EXPECT_FLOAT_EQ(s.Level(*glass), level);
    EXPECT_EQ(s.pulses(), 1);
  }
}

// Each boiling takes 1 s and subtracts the whole amount while the weight is
// above the minimum; a third finds it below and changes nothing.
TEST_F(VesselsTest, BoilingTwiceSubtractsTwiceThenStops) {
  test::LiquidScene s;
  Burner burner(s);
  Water& glass = s.AddVessel<Water>(DataManager::name_Water, Vec3(6.f, 5.f, 10.f), 140, 100, 200);
  burner.Wire(glass, 30);
  test::Step(s.world);
  for (int32_t expected : {110, 80, 80}) {
    s.Contact(glass, *burner.object);
    EXPECT_EQ(glass.weight, expected);
    s.StepTo(100);
    ExpectBackAtRest(glass);
  }
  EXPECT_EQ(s.Count(DataManager::audio_BoilWater, "play"), 2);
}

// ---------------------------------------------------------------- into the sponge

struct SpongeScene : test::LiquidScene {
  Water* glass = nullptr;
  Sponge* sponge = nullptr;
  WaterFlow* stream = nullptr;
  SkinnedMesh* spongeMesh = nullptr;

  SpongeScene(int32_t spongeWeight, int32_t spongeMax) {
    glass = &AddVessel<Water>(DataManager::name_Water, Vec3(6.f, 5.f, 10.f), 8, 0, 10);
    sponge = &AddProp<Sponge>(DataManager::name_Sponge, Vec3(10.f, 5.f, 10.f), spongeWeight);
    sponge->maxWeight = spongeMax;
    spongeMesh = &sponge->object().Add<SkinnedMesh>();
    stream = &AddStream("waterFlow");
    glass->weightReduce_Sponge = 5;
    glass->target_Sponge = &Marker("target_Sponge", Vec3(9.f, 6.8f, 10.f), Vec3(0.f, 0.f, -90.f));
    glass->waterFlow = stream;
    glass->sponge = sponge;
    test::Step(world);
  }
  float Humidity() const { return spongeMesh->material.GetFloat(material::kHumidity); }
};

// The pour's timeline: stream, cue, pulse and tilted level at 0.2 s; at 1 s
// the sponge is wet and the weights move, only the glass's level is redrawn.
TEST_F(VesselsTest, GlassPoursIntoTheSponge) {
  SpongeScene s(0, 20);
  ASSERT_FLOAT_EQ(s.Humidity(), 0.f);
  s.Contact(*s.glass, s.sponge->object());
  s.StepTo(19);
  EXPECT_FALSE(s.Shown(*s.stream));
  s.StepTo(20);
  EXPECT_TRUE(s.Shown(*s.stream));
  EXPECT_TRUE(s.Playing(DataManager::audio_PourWater));
  EXPECT_EQ(s.pulses(), 1);
  EXPECT_FLOAT_EQ(s.Level(*s.glass), 0.43f);
  s.StepTo(99);
  EXPECT_EQ(s.sponge->weight, 0);
  EXPECT_FLOAT_EQ(s.Humidity(), 0.f);
  s.StepTo(100);
  EXPECT_EQ(s.glass->weight, 3);
  EXPECT_EQ(s.sponge->weight, 5);
  EXPECT_FLOAT_EQ(s.Humidity(), 1.f);
  EXPECT_FLOAT_EQ(s.Level(*s.glass), 0.3f);
  EXPECT_FALSE(s.Shown(*s.stream));
  EXPECT_FALSE(s.Playing(DataManager::audio_PourWater));
  ExpectBackAtRest(*s.glass);
}

// A full sponge takes nothing: no stream, sound or pulse, back at 0.5 s,
// the glass still drawn at the tilted level.
TEST_F(VesselsTest, PouringIntoAFullSpongeMovesNothing) {
  SpongeScene s(20, 20);
  s.Contact(*s.glass, s.sponge->object());
  s.StepTo(49);
  ExpectBusy(*s.glass);
  EXPECT_FALSE(s.Shown(*s.stream));
  s.StepTo(50);
  ExpectBackAtRest(*s.glass);
  EXPECT_EQ(s.glass->weight, 8);
  EXPECT_EQ(s.sponge->weight, 20);
  EXPECT_FLOAT_EQ(s.Level(*s.glass), 0.43f);
  EXPECT_TRUE(s.recording().log.empty());
  EXPECT_EQ(s.pulses(), 0);
}

// ---------------------------------------------------------------- the concrete

// The glass tilts over the concrete in 0.5 s; with water it pours (stream,
// cue, pulse) and at 1 s loses the whole amount; empty it pours nothing and
// loses nothing. Either way the concrete sets at 1 s: burst, "Compound", the
// grey concrete hidden and the block shown; the liquid object is shown again.
TEST_F(VesselsTest, ConcreteSetsWithOrWithoutWater) {
  struct Case {
    int32_t weight, after;
    bool pours;
  };
  for (const Case c : {Case{8, 2, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(c.weight);
    test::LiquidScene s;
    Water& glass = s.AddVessel<Water>(DataManager::name_Water, Vec3(6.f, 5.f, 10.f), c.weight, 0, 10);
    Object& grey = s.AddProp(DataManager::name_ConcreteGrey, Vec3(10.f, 5.f, 10.f), 30).object();
    ConcreteBlock& block = s.AddProp<ConcreteBlock>("ConcreteBlock", Vec3(10.f, 5.f, 10.f), 36);
    block.object().SetActive(false);
    const Vec3 over{9.f, 6.8f, 10.f};
    glass.weightReduce_ConcreteGrey = 6;
    glass.target_ConcreteGrey = &s.Marker("target_ConcreteGrey", over, Vec3(0.f, 0.f, -110.f));
    glass.waterFlow_ConcreteGrey = &s.AddStream("waterFlow_ConcreteGrey");
    glass.effect_Compound = &s.Effect("effect_Compound");
    glass.concreteGrey = &grey;
    glass.concreteBlock = &block;
    test::Step(s.world);

    glass.object().transform().SetPosition(kDragged);
    s.Contact(glass, grey);
    EXPECT_EQ(s.LiquidShown(glass), c.pours);
    s.StepTo(25);
    ExpectVec(glass.object().transform().position(), (kDragged + over) / 2.f);
    s.StepTo(49);
    EXPECT_FALSE(s.Shown(*glass.waterFlow_ConcreteGrey));
    s.StepTo(50);
    EXPECT_EQ(s.Shown(*glass.waterFlow_ConcreteGrey), c.pours);
    EXPECT_EQ(s.Playing(DataManager::audio_PourWater), c.pours);
    EXPECT_EQ(s.pulses(), c.pours ? 1 : 0);
    s.StepTo(99);
    EXPECT_EQ(glass.weight, c.weight);
    EXPECT_TRUE(grey.activeSelf());
    EXPECT_FALSE(block.object().activeSelf());
    s.StepTo(100);
    EXPECT_EQ(glass.weight, c.after);
    EXPECT_FALSE(grey.activeSelf());
    EXPECT_TRUE(block.object().activeSelf());
    EXPECT_EQ(glass.effect_Compound->plays, 1);
    EXPECT_TRUE(s.Played(DataManager::audio_Compound));
    EXPECT_FALSE(s.Shown(*glass.waterFlow_ConcreteGrey));
    EXPECT_FALSE(s.Playing(DataManager::audio_PourWater));
    EXPECT_TRUE(s.LiquidShown(glass));
    EXPECT_FLOAT_EQ(s.Level(glass), c.pours ? 0.3f : 0.f);
    ExpectBackAtRest(glass);
  }
}

// ---------------------------------------------------------------- the coconut link

struct CocoScene : test::LiquidScene {
  Water* glass = nullptr;
  CocoHalf* halves[2] = {nullptr, nullptr};
  WaterFlow* streams[2] = {nullptr, nullptr};
  Vec3 poses[2] = {Vec3(9.f, 6.8f, 9.f), Vec3(11.f, 6.8f, 12.f)};

  CocoScene() {
    glass = &AddVessel<Water>(DataManager::name_Water, Vec3(6.f, 5.f, 10.f), 9, 0, 10);
    for (int i = 0; i < 2; ++i) {
      halves[i] = &AddVessel<CocoHalf>(DataManager::name_CocoHalf, Vec3(10.f + 2.f * i, 5.f, 10.f), 0, 0, 10);
      halves[i]->id = i;
      streams[i] = &AddStream(i == 0 ? "coconutJuiceFlow0" : "coconutJuiceFlow1");
      glass->target_CocoHalfs.push_back(&Marker("target_CocoHalf", poses[i], Vec3(0.f, 0.f, -90.f)));
      glass->cocoHalfs.push_back(halves[i]);
      glass->coconutJuiceFlows.push_back(streams[i]);
    }
    glass->weightReduce_CocoHalfs = {2, 4};
    test::Step(world);
  }
};

// The touched half's id picks entry 1 of the four arrays: the glass pours 4
// into half 1 over pose 1 through stream 1, and the chosen fields keep entry 1.
TEST_F(VesselsTest, CoconutLinkIsChosenByTheTouchedHalfsId) {
  CocoScene s;
  s.Contact(*s.glass, s.halves[1]->object());
  EXPECT_EQ(s.glass->weightReduce_CocoHalf, 4);
  EXPECT_EQ(s.glass->cocoHalf.get(), s.halves[1]);
  EXPECT_EQ(s.glass->coconutJuiceFlow.get(), s.streams[1]);
  EXPECT_EQ(s.glass->target_CocoHalf, s.glass->target_CocoHalfs[1]);
  s.StepTo(20);
  ExpectVec(s.glass->object().transform().position(), s.poses[1]);
  EXPECT_TRUE(s.Shown(*s.streams[1]));
  EXPECT_FALSE(s.Shown(*s.streams[0]));
  s.StepTo(100);
  EXPECT_EQ(s.halves[1]->weight, 4);
  EXPECT_EQ(s.halves[0]->weight, 0);
  EXPECT_EQ(s.glass->weight, 5);
  ExpectBackAtRest(*s.glass);
  EXPECT_EQ(s.glass->cocoHalf.get(), s.halves[1]);
}

// A half whose id has no entry in every array (here one array is short) is
// refused: the glass is put back at once and the chosen fields stay.
TEST_F(VesselsTest, CoconutHalfWithoutALinkPutsTheGlassBack) {
  for (int32_t id : {2, -1, 1}) {
    SCOPED_TRACE(id);
    CocoScene s;
    s.glass->coconutJuiceFlows.pop_back();  // id 1 now lacks its stream
    s.halves[0]->id = id;
    s.glass->object().transform().SetPosition(kDragged);
    s.Contact(*s.glass, s.halves[0]->object());
    ExpectBackAtRest(*s.glass);
    EXPECT_FALSE(s.glass->cocoHalf);
    EXPECT_EQ(s.glass->weightReduce_CocoHalf, 0);
    s.StepTo(100);
    EXPECT_EQ(s.glass->weight, 9);
    EXPECT_TRUE(s.recording().log.empty());
  }
}

// ---------------------------------------------------------------- dispatch

// Each table entry reaches its receiver (the configured prop, not the object
// touched); names missing from a table put the prop back at once.
TEST_F(VesselsTest, DispatchTablesPickTheConfiguredReceiverOrPutBack) {
  test::LiquidScene s;
  Water& glass = s.AddVessel<Water>(DataManager::name_Water, Vec3(4.f, 5.f, 8.f), 5, 0, 10);
  Water& otherGlass = s.AddVessel<Water>(DataManager::name_Water, Vec3(4.f, 5.f, 12.f), 5, 0, 10);
  Water& juiceGlass = s.AddVessel<Water>(DataManager::name_GlassCoconutJuice, Vec3(8.f, 5.f, 8.f), 0, 0, 10);
  WaterMid& mid = s.AddVessel<WaterMid>(DataManager::name_WaterMid, Vec3(8.f, 5.f, 12.f), 6, 0, 10);
  WaterSmall& small = s.AddVessel<WaterSmall>(DataManager::name_WaterSmall, Vec3(12.f, 5.f, 8.f), 6, 0, 10);
  CocoHalf& half = s.AddVessel<CocoHalf>(DataManager::name_CocoHalf, Vec3(12.f, 5.f, 12.f), 6, 0, 10);
  CocoHalf& otherHalf = s.AddVessel<CocoHalf>(DataManager::name_CocoHalf, Vec3(16.f, 5.f, 8.f), 0, 0, 10);
  RedWineGlass& wineGlass = s.AddVessel<RedWineGlass>(DataManager::name_RedWineGlass, Vec3(16.f, 5.f, 12.f), 2, 0, 10);
  ConcreteBlock& block = s.AddProp<ConcreteBlock>("ConcreteBlock", Vec3(18.f, 5.f, 10.f), 30);
  Object& burner = s.AddProp(DataManager::name_AlcoholBurner, Vec3(18.f, 5.f, 14.f), 80).object();
  auto link = [&](auto& from, auto& flowField, auto& targetField, auto& amountField, const char* name) {
    flowField = &s.AddStream(name);
    targetField = &s.Marker(name, from.object().transform().position() + Vec3(1.f, 1.5f, 0.f), Vec3(0.f, 0.f, -90.f));
    amountField = 1;
  };
  link(mid, mid.waterFlow, mid.target_Water, mid.weightReduce_Water, "mid->water");
  mid.water = &glass;
  link(mid, mid.waterFlow_Small, mid.target_WaterSmall, mid.weightReduce_WaterSmall, "mid->small");
  mid.waterSmall = &small;
  link(small, small.waterFlow, small.target_Water, small.weightReduce_Water, "small->water");
  small.water = &glass;
  link(small, small.waterFlow_Mid, small.target_WaterMid, small.weightReduce_WaterMid, "small->mid");
  small.waterMid = &mid;
  link(glass, glass.waterFlow_Small, glass.target_WaterSmall, glass.weightReduce_WaterSmall, "glass->small");
  glass.waterSmall = &small;
  link(half, half.coconutJuiceFlow, half.target_CocoHalf, half.weightReduce_CocoHalf, "half->half");
  half.cocoHalfOther = &otherHalf;
  link(half, half.coconutJuiceFlow_Glass, half.target_GlassCoconutJuice, half.weightReduce_GlassCoconutJuice,
       "half->juice");
  half.glass_CoconutJuice = &juiceGlass;
  test::Step(s.world);

  struct Case {
    const char* what;
    Prop* held;
    Object* touched;
    Prop* receiver;  // null: put back at once
  };
  const Case cases[] = {
      {"medium onto another glass named Water", &mid, &otherGlass.object(), &glass},
      {"medium onto the small glass", &mid, &small.object(), &small},
      {"small onto the glass", &small, &glass.object(), &glass},
      {"small onto the medium glass", &small, &mid.object(), &mid},
      {"glass onto the small glass", &glass, &small.object(), &small},
      {"half onto the other half", &half, &otherHalf.object(), &otherHalf},
      {"half onto the juice glass", &half, &juiceGlass.object(), &juiceGlass},
      {"small onto the burner", &small, &burner, nullptr},
      {"glass onto another glass", &glass, &otherGlass.object(), nullptr},
      {"half onto a glass named Water", &half, &glass.object(), nullptr},
      {"wine glass onto the glass", &wineGlass, &glass.object(), nullptr},
      {"block onto the glass", &block, &glass.object(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t before = c.receiver ? c.receiver->weight : 0;
    const int32_t touchedBefore = c.touched->Get<Prop>()->weight;
    c.held->object().transform().SetPosition(kDragged);
    s.Contact(*c.held, *c.touched);
    if (!c.receiver) {
      ExpectBackAtRest(*c.held);
      EXPECT_EQ(c.touched->Get<Prop>()->weight, touchedBefore);
      continue;
    }
    ExpectBusy(*c.held);
    s.StepTo(100);
    ExpectBackAtRest(*c.held);
    EXPECT_EQ(c.receiver->weight, before + 1);
    if (c.touched->Get<Prop>() != c.receiver) {
      EXPECT_EQ(c.touched->Get<Prop>()->weight, touchedBefore);
    }
  }
}

}  // namespace
}  // namespace tare
