// The flamethrower's seven routines on their shared skeleton (glide, flame
// on, burn until W, flame off, outcome, back), their real differences, and
// the guards: timelines to the frame at the fixed 0.01 s step.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/effects/IceSurface.h"
#include "game/effects/Waterlogging.h"
#include "game/props/fire_tools/Candle.h"
#include "game/props/fire_tools/Flamethrower.h"
#include "game/props/fire_tools/GoldIngot.h"
#include "game/props/fire_tools/Wood_Entirety.h"
#include "game/props/fire_tools/Wood_Half.h"
#include "game/props/liquids/Sponge.h"
#include "tests/game/FireFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;
using Cues = std::vector<std::string>;

const Vec3 kDragged{5.f, 6.f, 9.f};
const char* const kCharcoalShader = "charcoal";

// A flamethrower wired to one of each partner, each with its own pose
// target. The partners, their targets and the glides to them stay clear of
// the scale.
struct FlameScene : test::FireScene {
  Flamethrower* ft = nullptr;
  ParticleEffect* flame = nullptr;
  ParticleEffect* burst = nullptr;
  Candle* candle = nullptr;
  SkinnedMesh* wax = nullptr;
  Prop* dust = nullptr;
  GoldIngot* ingot = nullptr;
  Prop* ore = nullptr;
  Object* oreIngot = nullptr;
  Wood_Entirety* wood = nullptr;
  Wood_Half* halfA = nullptr;  // loose halves named "WoodHalf"
  Wood_Half* halfB = nullptr;
  Object* ice = nullptr;
  IceSurface* iceSurface = nullptr;
  Sponge* sponge = nullptr;
  SkinnedMesh* spongeMesh = nullptr;

  FlameScene() {
    ft = &AddProp<Flamethrower>(DataManager::name_Flamethrower, Vec3(4.f, 5.f, 8.f), 100);
    ft->minWeight = 50;
    flame = &Effect("effect_EmissionFire", &ft->object());
    burst = &Effect("effect_Compound", &ft->object());
    ft->effect_EmissionFire = flame;
    ft->effect_Compound = burst;
    ft->weightReduce_Candle = 7;
    ft->weightReduce_GoldDust = 5;
    ft->weightReduce_IceSurface = 4;
    ft->weightReduce_SpongeSelf = 3;
    ft->weightReduce_Sponge = 10;

    candle = &AddProp<Candle>(DataManager::name_Candle, Vec3(12.f, 5.f, 8.f), 40);
    candle->minWeight = 10;
    candle->weightReduce_Flamethrower = 10;
    wax = &candle->object().Add<SkinnedMesh>();
    candle->effect_Fire = &Effect("effect_Fire", &candle->object());
    ft->candle = candle;
    ft->target_Candle = &Marker("target_Candle", Vec3(11.f, 6.f, 8.f), Vec3(0.f, 90.f, 20.f));

    dust = &AddProp(DataManager::name_GoldDust, Vec3(14.f, 5.f, 8.f), 60);
    ingot = &AddProp<GoldIngot>(DataManager::name_GoldIngot, Vec3(14.f, 5.f, 8.f), 60);
    ingot->goldDust = &dust->object();
    ingot->object().SetActive(false);
    ft->goldIngot = ingot;
    ft->target_GoldDust = &Marker("target_GoldDust", Vec3(13.f, 6.f, 8.f), Vec3(0.f, 90.f, 0.f));

    ore = &AddProp(DataManager::name_GoldmineAfter, Vec3(16.f, 5.f, 8.f), 70);
    oreIngot = &world.CreateObject("GoldIngot_goldmine");
    oreIngot->SetActive(false);
    ft->goldmine_After = &ore->object();
    ft->goldIngot_goldmine = oreIngot;
    ft->target_GoldmineAfter = &Marker("target_GoldmineAfter", Vec3(15.f, 6.f, 8.f), Vec3(0.f, 90.f, 0.f));

    wood = &AddProp<Wood_Entirety>(DataManager::name_WoodEntirety, Vec3(12.f, 5.f, 12.f), 100);
    wood->wood_HalfLeft = &Half(&wood->object(), "WoodHalfLeft");
    wood->wood_HalfRight = &Half(&wood->object(), "WoodHalfRight");
    ft->woodEntirety = wood;
    ft->target_WoodEntirety = &Marker("target_WoodEntirety", Vec3(11.f, 6.f, 12.f), Vec3(0.f, 90.f, 10.f));
    halfA = &AddProp<Wood_Half>(DataManager::name_WoodHalf, Vec3(14.f, 5.f, 12.f), 40);
    halfA->object().Add<MeshRenderer>();
    halfB = &AddProp<Wood_Half>(DataManager::name_WoodHalf, Vec3(15.f, 5.f, 12.f), 40);
    halfB->object().Add<MeshRenderer>();
    Object& swatch = world.CreateObject("CharcoalMaterial", &ft->object());
    swatch.SetActive(false);
    MeshRenderer& charcoal = swatch.Add<MeshRenderer>();
    charcoal.material.shader = kCharcoalShader;
    ft->CharcoalMaterial = &charcoal;

    ice = &world.CreateObject(DataManager::name_IceSurface);
    ice->tag = DataManager::tag_Prop;
    ice->Add<MeshRenderer>();
    iceSurface = &ice->Add<IceSurface>();
    ice->Add<Waterlogging>();
    ft->iceSurface = iceSurface;
    ft->target_IceSurface = &Marker("target_IceSurface", Vec3(-2.f, 6.f, 12.f), Vec3(0.f, -30.f, 0.f));

    sponge = &AddProp<Sponge>(DataManager::name_Sponge, Vec3(-4.f, 5.f, 14.f), 30);
    spongeMesh = &sponge->object().Add<SkinnedMesh>();
    ft->sponge = sponge;
    ft->target_Sponge = &Marker("target_Sponge", Vec3(-3.f, 6.f, 14.f), Vec3(0.f, 45.f, 0.f));

    test::Step(world);  // rest poses, cue sources
    ClearCues();
  }

  Wood_Half& Half(Object* parent, const char* name) {
    Object& o = world.CreateObject(name, parent);
    o.Add<MeshRenderer>();
    return o.Add<Wood_Half>();
  }

  void Burn(Object& partner) { Drag(*ft, partner, kDragged); }
  float Humidity() { return spongeMesh->material.GetFloat(material::kHumidity); }
};

bool Charred(const Prop& p) { return p.object().Get<MeshRenderer>()->material.shader == kCharcoalShader; }

class FlamethrowerTest : public ::testing::Test {};

// ---------------------------------------------------------------- skeleton

// Every routine glides to its pose in 0.5 s, lights the flame (cue, pulse)
// at 0.5 s, burns until W and comes back at W with its outcome. A flamethrower
// at its minimum runs these six just the same; only its own loss fails.
TEST_F(FlamethrowerTest, EachRoutineFollowsTheSkeletonToItsOwnOutcome) {
  const Cues flameThenBurst{"play:Flamethrower", "stop:Flamethrower", "play:Compound"};
  const Cues burstBeforeFlameOff{"play:Flamethrower", "play:Compound", "stop:Flamethrower"};
  const Cues flameOnly{"play:Flamethrower", "stop:Flamethrower"};
  struct Case {
    const char* partner;
    int w;          // frame of flame off and the ending
    int32_t loss;   // the flamethrower's own
    Cues cues;
    std::function<Object&(FlameScene&)> touched;
    std::function<ObjRef(FlameScene&)> target;
    std::function<void(FlameScene&, bool done)> outcome;  // before (false) and at W (true)
  };
  const std::vector<Case> cases{
      {"GoldDust", 150, 5, burstBeforeFlameOff, [](FlameScene& s) -> Object& { return s.dust->object(); },
       [](FlameScene& s) { return s.ft->target_GoldDust; },
       [](FlameScene& s, bool done) {
         EXPECT_EQ(s.dust->object().activeSelf(), !done);
         EXPECT_EQ(s.ingot->object().activeSelf(), done);
         EXPECT_EQ(s.burst->playing, done);
       }},
      {"Goldmine_After", 150, 0, flameThenBurst, [](FlameScene& s) -> Object& { return s.ore->object(); },
       [](FlameScene& s) { return s.ft->target_GoldmineAfter; },
       [](FlameScene& s, bool done) {
         // The shrink ran from 0.5 s to 1.4 s, before the ore is hidden.
         ExpectVec(s.ore->object().transform().localScale(), Vec3(0.8f));
         EXPECT_EQ(s.ore->object().activeSelf(), !done);
         EXPECT_EQ(s.oreIngot->activeSelf(), done);
         EXPECT_EQ(s.ore->weight, 70);
       }},
      {"Wood_Entirety", 100, 0, flameThenBurst, [](FlameScene& s) -> Object& { return s.wood->object(); },
       [](FlameScene& s) { return s.ft->target_WoodEntirety; },
       [](FlameScene& s, bool done) {
         EXPECT_EQ(Charred(*s.wood->wood_HalfLeft), done);
         EXPECT_EQ(Charred(*s.wood->wood_HalfRight), done);
         EXPECT_EQ(s.wood->object().name, done ? DataManager::name_Charcoal : DataManager::name_WoodEntirety);
         EXPECT_EQ(s.wood->weight, done ? 92 : 100);
       }},
      {"WoodHalf", 100, 0, flameThenBurst, [](FlameScene& s) -> Object& { return s.halfB->object(); },
       [](FlameScene& s) { return s.ft->target_WoodEntirety; },
       [](FlameScene& s, bool done) {
         EXPECT_EQ(s.ft->woodHalf.get(), s.halfB);
         EXPECT_EQ(Charred(*s.halfB), done);
         EXPECT_EQ(s.halfB->object().name, done ? "CharcoalHalf" : DataManager::name_WoodHalf);
         EXPECT_EQ(s.halfB->weight, done ? 35 : 40);
         EXPECT_FALSE(Charred(*s.halfA));  // only the touched half burns
         EXPECT_EQ(s.halfA->weight, 40);
       }},
      {"IceSurface", 150, 4, flameOnly, [](FlameScene& s) -> Object& { return *s.ice; },
       [](FlameScene& s) { return s.ft->target_IceSurface; },
       [](FlameScene& s, bool done) {
         // Started at flame on, the 1 s melt runs on by itself and happens
         // to end in the same frame as the routine.
         EXPECT_EQ(s.iceSurface->isChange(), !done);
         EXPECT_EQ(s.ice->name, done ? DataManager::name_Waterlogging : DataManager::name_IceSurface);
       }},
      {"Sponge", 100, 3, flameOnly, [](FlameScene& s) -> Object& { return s.sponge->object(); },
       [](FlameScene& s) { return s.ft->target_Sponge; },
       [](FlameScene& s, bool done) {
         EXPECT_EQ(s.sponge->weight, done ? 20 : 30);
         EXPECT_EQ(s.Humidity(), 1.f);  // still wet above its minimum
       }},
  };
  for (const Case& c : cases) {
    for (const bool empty : {false, true}) {
      SCOPED_TRACE(std::string(c.partner) + (empty ? " (empty)" : ""));
      FlameScene s;
      if (empty) s.ft->weight = s.ft->minWeight;
      const int32_t start = s.ft->weight;
      Object& target = *c.target(s);
      s.Burn(c.touched(s));
      ExpectBusy(*s.ft);
      EXPECT_EQ(s.player->prop.get(), nullptr);

      s.StepTo(25);
      ExpectVec(s.ft->object().transform().position(), (kDragged + target.transform().position()) / 2.f);
      s.StepTo(49);
      EXPECT_FALSE(s.flame->playing);
      EXPECT_EQ(s.pulses(), 0);
      EXPECT_TRUE(s.Cues().empty());
      s.StepTo(50);
      ExpectVec(s.ft->object().transform().position(), target.transform().position());
      ExpectSameRotation(s.ft->object().transform().rotation(), target.transform().rotation());
      EXPECT_TRUE(s.flame->playing);
      EXPECT_EQ(s.pulses(), 1);
      EXPECT_EQ(s.Cues(), Cues{"play:Flamethrower"});

      s.StepTo(c.w - 1);
      ExpectBusy(*s.ft);
      EXPECT_TRUE(s.flame->playing);
      EXPECT_EQ(s.ft->weight, start);
      c.outcome(s, false);
      s.StepTo(c.w);
      ExpectBackAtRest(*s.ft);
      EXPECT_FALSE(s.flame->playing);
      EXPECT_EQ(s.Cues(), c.cues);
      EXPECT_EQ(s.ft->weight, empty ? start : start - c.loss);
      c.outcome(s, true);
      EXPECT_EQ(s.pulses(), 1);
    }
  }
}

// ---------------------------------------------------------------- candle

// The one routine gated on the flamethrower's own weight. Full: flame, cue
// and pulse at 0.5 s, the candle lit and melted one step (33 of 100 by 1 s),
// then at 1.5 s the candle loses its reduction and the flamethrower its own.
// Empty: the same glide there and back, and nothing else at all. A candle
// already at its minimum is lit and "melted" but keeps its weight.
TEST_F(FlamethrowerTest, CandleIsLitAndMeltedOnlyByANonEmptyFlamethrower) {
  struct Case {
    const char* label;
    int32_t ftWeight, candleWeight;
    bool burns;
    int32_t ftAfter, candleAfter;
    float melt;
  };
  for (const Case c : {Case{"full", 100, 40, true, 93, 30, 33.f}, Case{"empty", 50, 40, false, 50, 40, 0.f},
                       Case{"empty below its minimum", 20, 40, false, 20, 40, 0.f},
                       Case{"candle at its minimum", 100, 10, true, 93, 10, 33.f}}) {
    SCOPED_TRACE(c.label);
    FlameScene s;
    s.ft->weight = c.ftWeight;
    s.candle->weight = c.candleWeight;
    s.Burn(s.candle->object());
    s.StepTo(50);
    ExpectVec(s.ft->object().transform().position(), Vec3(11.f, 6.f, 8.f));
    EXPECT_EQ(s.flame->playing, c.burns);
    EXPECT_EQ(s.pulses(), c.burns ? 1 : 0);
    EXPECT_EQ(s.candle->isFire(), c.burns);
    EXPECT_EQ(s.candle->effect_Fire->playing, c.burns);
    EXPECT_EQ(s.candle->isShrink(), c.burns);
    s.StepTo(100);
    EXPECT_FLOAT_EQ(s.wax->GetBlendShapeWeight(0), c.melt);
    s.StepTo(149);
    ExpectBusy(*s.ft);
    EXPECT_EQ(s.candle->weight, c.candleWeight);
    s.StepTo(150);
    ExpectBackAtRest(*s.ft);
    EXPECT_FALSE(s.flame->playing);
    EXPECT_EQ(s.ft->weight, c.ftAfter);
    EXPECT_EQ(s.candle->weight, c.candleAfter);
    EXPECT_EQ(s.Cues(), (c.burns ? Cues{"play:Flamethrower", "stop:Flamethrower"} : Cues{}));
  }
}

// ---------------------------------------------------------------- sponge

// A dry sponge sends the flamethrower back at once, with no glide and no
// flame; one that reaches its minimum through the drying gets the dry look in
// the same step.
TEST_F(FlamethrowerTest, SpongeDryAtOnceOrDriedToItsMinimum) {
  {
    SCOPED_TRACE("dry");
    FlameScene s;
    s.sponge->weight = 0;
    s.Burn(s.sponge->object());
    ExpectBackAtRest(*s.ft);
    s.StepTo(100);
    EXPECT_TRUE(s.Cues().empty());
    EXPECT_EQ(s.pulses(), 0);
    EXPECT_EQ(s.ft->weight, 100);
    ExpectBackAtRest(*s.ft);
  }
  {
    SCOPED_TRACE("dried to its minimum");
    FlameScene s;
    s.sponge->weight = 10;
    s.Burn(s.sponge->object());
    s.StepTo(99);
    EXPECT_EQ(s.Humidity(), 1.f);
    s.StepTo(100);
    ExpectBackAtRest(*s.ft);
    EXPECT_EQ(s.sponge->weight, 0);
    EXPECT_EQ(s.Humidity(), 0.f);
    EXPECT_EQ(s.ft->weight, 97);
  }
}

// ---------------------------------------------------------------- renames and guards

// Charred wood takes a name nothing dispatches on: the second contact, like
// any name outside the seven, puts the flamethrower straight back.
TEST_F(FlamethrowerTest, CharredWoodAndUnknownNamesAreUnmatched) {
  FlameScene s;
  s.Burn(s.wood->object());
  s.StepTo(100);
  s.Burn(s.halfA->object());
  s.StepTo(100);
  ASSERT_EQ(s.wood->object().name, DataManager::name_Charcoal);
  ASSERT_EQ(s.halfA->object().name, "CharcoalHalf");
  s.ClearCues();
  Object& other = s.AddProp(DataManager::name_Wood, Vec3(20.f, 5.f, 20.f), 10).object();
  for (Object* o : {&s.wood->object(), &s.halfA->object(), &other}) {
    SCOPED_TRACE(o->name);
    s.Burn(*o);
    ExpectBackAtRest(*s.ft);
    s.StepTo(150);
    EXPECT_TRUE(s.Cues().empty());
    EXPECT_EQ(s.wood->weight, 92);
    EXPECT_EQ(s.halfA->weight, 35);
  }
}

// A partner that the level does not wire would be dereferenced: the
// flamethrower goes back at once with one error line instead.
TEST_F(FlamethrowerTest, UnwiredPartnerPutsTheFlamethrowerBack) {
  FlameScene s;
  s.ft->candle = nullptr;
  Object& bare = s.AddProp(DataManager::name_WoodHalf, Vec3(20.f, 5.f, 20.f), 10).object();  // no Wood_Half
  for (Object* o : {&s.candle->object(), &bare}) {
    SCOPED_TRACE(o->Path());
    testing::internal::CaptureStderr();
    s.Burn(*o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Flamethrower"), std::string::npos) << err;
    ExpectBackAtRest(*s.ft);
    s.StepTo(150);
    EXPECT_TRUE(s.Cues().empty());
    EXPECT_EQ(s.ft->weight, 100);
  }
}

}  // namespace
}  // namespace tare
