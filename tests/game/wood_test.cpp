// The candle's melt, and the stick and the wood making fire: drilling,
// catching fire from the burning wood, burning out with the charred look.
// Timelines to the frame at the fixed 0.01 s step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/props/fire_tools/Candle.h"
#include "game/props/fire_tools/Stick.h"
#include "game/props/fire_tools/Wood.h"
#include "tests/game/FireFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;
using Cues = std::vector<std::string>;

const Vec3 kDragged{7.f, 6.f, 9.f};
const Vec3 kFlameAuthored{0.3f, 2.5f, -0.2f};

class WoodFireTest : public ::testing::Test {};

// ---------------------------------------------------------------- candle

struct CandleScene : test::FireScene {
  Candle* candle = nullptr;
  SkinnedMesh* wax = nullptr;
  ParticleEffect* fire = nullptr;

  CandleScene(int32_t weight, int32_t minWeight, int32_t reduce) {
    candle = &AddProp<Candle>(DataManager::name_Candle, Vec3(6.f, 5.f, 10.f), weight);
    candle->minWeight = minWeight;
    candle->weightReduce_Flamethrower = reduce;
    wax = &candle->object().Add<SkinnedMesh>();
    fire = &Effect("effect_Fire", &candle->object());
    fire->object().transform().SetLocalPosition(kFlameAuthored);
    candle->effect_Fire = fire;
    test::Step(world);
  }
  float melt() const { return wax->GetBlendShapeWeight(0); }
  float flameY() const { return fire->object().transform().localPosition().y; }
};

// One step is 100 over the lightings the weight span allows, both divisions
// integer; no whole lighting, a zero reduction or more than 100 lightings
// give a step of 0.
TEST_F(WoodFireTest, CandleStepIsAWholeShareOfOneHundred) {
  struct Case {
    int32_t weight, minWeight, reduce;
    float step;
  };
  for (const Case c : {Case{50, 10, 10, 25.f}, Case{40, 10, 10, 33.f}, Case{19, 10, 10, 0.f},
                       Case{40, 10, 0, 0.f}, Case{1010, 10, 1, 0.f}, Case{110, 10, 1, 1.f}}) {
    SCOPED_TRACE(std::to_string(c.weight) + "/" + std::to_string(c.reduce));
    CandleScene s(c.weight, c.minWeight, c.reduce);
    EXPECT_FLOAT_EQ(s.candle->shrinkValue(), c.step);
  }
}

// Weight 40, minimum 10, reduction 10: 33, 66, then 99 snaps to 100; more
// lightings stay at 100. Each step takes 0.5 s, linear, and only at its end
// does the flame move, to 2.06 + melt * -0.008 (1.26 when melted), keeping x
// and z. Before the first step the flame stands where it was authored.
TEST_F(WoodFireTest, CandleMeltsInStepsAndItsFlameSinksAtEachStepsEnd) {
  CandleScene s(40, 10, 10);
  struct Step {
    float from, to;
  };
  for (const Step st : {Step{0.f, 33.f}, Step{33.f, 66.f}, Step{66.f, 100.f}, Step{100.f, 100.f}}) {
    SCOPED_TRACE(st.to);
    const float flameBefore = s.flameY();
    s.candle->Shrink();
    EXPECT_TRUE(s.candle->isShrink());
    test::Step(s.world, 25);
    EXPECT_NEAR(s.melt(), (st.from + st.to) / 2.f, 0.8f);  // drawn from the previous frame's value
    EXPECT_FLOAT_EQ(s.flameY(), flameBefore);
    test::Step(s.world, 25);
    EXPECT_FALSE(s.candle->isShrink());
    EXPECT_FLOAT_EQ(s.melt(), st.to);
    EXPECT_FLOAT_EQ(s.flameY(), 2.06f + st.to * -0.007999999f);
    const Vec3 p = s.fire->object().transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, kFlameAuthored.x);
    EXPECT_FLOAT_EQ(p.z, kFlameAuthored.z);
  }
  EXPECT_NEAR(s.flameY(), 1.26f, 1e-5f);
  EXPECT_EQ(s.candle->weight, 40);  // the flamethrower applies the weight, not the melt
}

// The flame lights once and goes out once; the calls are idempotent.
TEST_F(WoodFireTest, CandleIgnitionAndExtinguishAreIdempotent) {
  CandleScene s(40, 10, 10);
  s.candle->Ignition();
  s.candle->Ignition();
  EXPECT_TRUE(s.candle->isFire());
  EXPECT_EQ(s.fire->plays, 1);
  s.candle->Extinguish();
  s.candle->Extinguish();
  EXPECT_FALSE(s.candle->isFire());
  EXPECT_FALSE(s.fire->playing);
}

// ---------------------------------------------------------------- stick and wood

// A stick with its flame and renderer, the wood with its, and the two poses
// on the wood. Flames are authored hidden.
struct FireScene : test::FireScene {
  Stick* stick = nullptr;
  Wood* wood = nullptr;
  Object* vertical = nullptr;
  Object* horizontal = nullptr;

  FireScene() {
    stick = &AddProp<Stick>("Stick", Vec3(6.f, 5.f, 10.f), 30);
    stick->object().Add<MeshRenderer>();
    stick->effect_Fire = &Flame(stick->object());
    wood = &AddProp<Wood>(DataManager::name_Wood, Vec3(12.f, 5.f, 10.f), 50);
    wood->object().Add<MeshRenderer>();
    wood->effect_Fire = &Flame(wood->object());
    vertical = &Marker("target_WoodVertical", Vec3(12.f, 6.f, 10.f), Vec3(10.f, 30.f, 0.f));
    horizontal = &Marker("target_WoodHorizontal", Vec3(12.f, 5.6f, 10.f), Vec3(0.f, 0.f, 90.f));
    stick->target_WoodVertical = vertical;
    stick->target_WoodHorizontal = horizontal;
    stick->wood = wood;
    test::Step(world);
    ClearCues();
  }

  ParticleEffect& Flame(Object& on) {
    ParticleEffect& e = Effect("effect_Fire", &on);
    e.object().SetActive(false);
    return e;
  }
  void DragStick() { Drag(*stick, wood->object(), kDragged); }
};

float Burnt(const Prop& p) { return p.object().Get<MeshRenderer>()->material.GetFloat(material::kIsBurnning); }

void ExpectBurning(const ParticleEffect& flame, bool burning) {
  EXPECT_EQ(flame.object().activeSelf(), burning);
  EXPECT_EQ(flame.playing, burning);
}

// The stick stands upright on the wood and twirls half turns about its own
// Z axis for 1 s ("DrillWood" sounding); then the wood catches fire and the
// weights fall: the wood 10 (catching fire) then 2, the stick 2, each only
// while above its minimum. The wood burns 5 s and goes out charred.
TEST_F(WoodFireTest, DrillingLightsTheWoodAfterOneSecond) {
  struct Case {
    int32_t wood, woodAfter, stick, stickAfter;
  };
  for (const Case c : {Case{50, 38, 30, 28}, Case{5, -5, 1, -1}, Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(c.wood);
    FireScene s;
    s.wood->weight = c.wood;
    s.stick->weight = c.stick;
    s.DragStick();
    ExpectBusy(*s.stick);
    const Transform& t = s.stick->object().transform();
    const Quat upright = s.vertical->transform().rotation();
    ExpectVec(t.position(), s.vertical->transform().position());
    ExpectSameRotation(t.rotation(), upright);
    EXPECT_EQ(s.Cues(), Cues{"play:DrillWood"});

    const Vec3 z(0.f, 0.f, 1.f);
    s.StepTo(5);  // 0.05 s into the first swing
    ExpectSameRotation(t.rotation(), upright * QuatAngleAxis(72.f, z));
    s.StepTo(15);  // 0.025 s into the swing back
    ExpectSameRotation(t.rotation(), upright * QuatAngleAxis(144.f, z));
    ExpectVec(t.position(), s.vertical->transform().position());
    s.StepTo(25);
    ExpectSameRotation(t.rotation(), upright);

    s.StepTo(99);
    ExpectBusy(*s.stick);
    EXPECT_FALSE(s.wood->isFire);
    EXPECT_EQ(s.wood->weight, c.wood);
    s.StepTo(100);
    ExpectBackAtRest(*s.stick);
    EXPECT_TRUE(s.wood->isFire);
    ExpectBurning(*s.wood->effect_Fire, true);
    EXPECT_EQ(s.wood->weight, c.woodAfter);
    EXPECT_EQ(s.stick->weight, c.stickAfter);
    EXPECT_FALSE(s.stick->isFire);
    EXPECT_EQ(s.Cues(), (Cues{"play:DrillWood", "play:Ignite_1", "stop:DrillWood"}));

    s.StepTo(599);
    EXPECT_TRUE(s.wood->isFire);
    EXPECT_EQ(Burnt(*s.wood), 0.f);
    s.StepTo(600);
    EXPECT_FALSE(s.wood->isFire);
    ExpectBurning(*s.wood->effect_Fire, false);
    EXPECT_EQ(Burnt(*s.wood), 1.f);
    EXPECT_EQ(Burnt(*s.stick), 0.f);
    EXPECT_EQ(s.Cues().back(), "stop:Ignite_1");
  }
}

// On the burning wood the stick lies across it, catches fire 1 s later
// (weight -8, "Ignite_2") and goes back burning; burning, it is sent straight
// back; 2 s after catching fire it goes out charred and, the wood still
// burning, catches fire again.
TEST_F(WoodFireTest, StickCatchesFireFromTheBurningWoodAndBurnsOut) {
  FireScene s;
  s.DragStick();
  s.StepTo(100);
  ASSERT_TRUE(s.wood->isFire);
  ASSERT_EQ(s.stick->weight, 28);
  s.ClearCues();

  s.DragStick();  // wood burns until 6 s after the drilling began: 5 s left
  ExpectBusy(*s.stick);
  ExpectVec(s.stick->object().transform().position(), s.horizontal->transform().position());
  ExpectSameRotation(s.stick->object().transform().rotation(), s.horizontal->transform().rotation());
  s.StepTo(99);
  EXPECT_FALSE(s.stick->isFire);
  EXPECT_EQ(s.stick->weight, 28);
  s.StepTo(100);
  ExpectBackAtRest(*s.stick);
  EXPECT_TRUE(s.stick->isFire);
  ExpectBurning(*s.stick->effect_Fire, true);
  EXPECT_EQ(s.stick->weight, 20);
  EXPECT_EQ(s.wood->weight, 38);
  EXPECT_EQ(s.Cues(), Cues{"play:Ignite_2"});

  s.StepTo(150);
  s.DragStick();  // burning: straight back, nothing else; frames count from here
  ExpectBackAtRest(*s.stick);
  s.StepTo(149);
  EXPECT_TRUE(s.stick->isFire);
  EXPECT_EQ(s.stick->weight, 20);
  EXPECT_EQ(Burnt(*s.stick), 0.f);
  s.StepTo(150);  // 2 s after catching fire
  EXPECT_FALSE(s.stick->isFire);
  ExpectBurning(*s.stick->effect_Fire, false);
  EXPECT_EQ(Burnt(*s.stick), 1.f);
  EXPECT_EQ(s.Cues(), (Cues{"play:Ignite_2", "stop:Ignite_2"}));

  s.DragStick();
  s.StepTo(100);
  EXPECT_TRUE(s.stick->isFire);
  EXPECT_EQ(s.stick->weight, 12);
}

// Once both have gone out, a charred stick drills again and every cycle
// costs the weights again; the charred look stays.
TEST_F(WoodFireTest, BurntOutStickAndWoodStartAnotherCycle) {
  FireScene s;
  s.DragStick();
  s.StepTo(600);
  ASSERT_FALSE(s.wood->isFire);
  s.stick->Extinguish();  // charred, as after burning
  s.DragStick();
  ExpectVec(s.stick->object().transform().position(), s.vertical->transform().position());
  s.StepTo(100);
  ExpectBackAtRest(*s.stick);
  EXPECT_TRUE(s.wood->isFire);
  EXPECT_EQ(s.wood->weight, 26);
  EXPECT_EQ(s.stick->weight, 26);
  EXPECT_EQ(Burnt(*s.stick), 1.f);
  EXPECT_EQ(Burnt(*s.wood), 1.f);
}

// The candle and the wood are passive, and the stick knows only "Wood": each
// dropped elsewhere snaps back at once with nothing else happening. A stick
// whose wood is not wired does the same, with an error line.
TEST_F(WoodFireTest, PassiveAndUnmatchedContactsSnapBack) {
  FireScene s;
  Candle& candle = s.AddProp<Candle>(DataManager::name_Candle, Vec3(3.f, 5.f, 12.f), 40);
  test::Step(s.world);  // the candle's first frame
  Object& other = s.AddProp("Plank", Vec3(3.f, 5.f, 6.f), 10).object();
  struct Case {
    Prop* held;
    Object* onto;
  };
  for (const Case c : {Case{&candle, &s.wood->object()}, Case{s.wood, &s.stick->object()}, Case{s.stick, &other},
                       Case{s.stick, &candle.object()}}) {
    SCOPED_TRACE(c.held->object().name + " onto " + c.onto->name);
    s.Drag(*c.held, *c.onto, kDragged);
    ExpectBackAtRest(*c.held);
    s.StepTo(150);
    EXPECT_TRUE(s.Cues().empty());
    EXPECT_EQ(s.wood->weight, 50);
    EXPECT_EQ(s.stick->weight, 30);
  }
  s.stick->wood = nullptr;
  testing::internal::CaptureStderr();
  s.DragStick();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("wood"), std::string::npos);
  ExpectBackAtRest(*s.stick);
}

}  // namespace
}  // namespace tare
