// The kitchen knife cutting the coconut, the whole watermelon and a half, and
// the fruit's own put-back: timelines to the frame at the fixed 0.01 s step.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/props/fruit/Coco.h"
#include "game/props/fruit/Fruits.h"
#include "game/props/fruit/Knife.h"
#include "game/props/fruit/Watermelon.h"
#include "game/props/fruit/WatermelonHalf.h"
#include "game/props/fruit/WatermelonQuarter.h"
#include "tests/game/WorkbenchFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

const Vec3 kDragged{6.5f, 6.f, 10.5f};

// The knife under the level object with its pose target over the coconut
// and watermelon; the coconut, the whole watermelon and two halves, each
// with its authored-hidden pieces; a quarter and a plain fruit.
struct FruitScene : test::WorkbenchScene {
  Knife* knife = nullptr;
  Object* overFruit = nullptr;
  ParticleEffect* burst = nullptr;
  Coco* coco = nullptr;
  Watermelon* melon = nullptr;
  WatermelonHalf* halves[2] = {nullptr, nullptr};
  Object* overHalf[2] = {nullptr, nullptr};
  WatermelonQuarter* quarter = nullptr;
  Fruits* fruits = nullptr;

  FruitScene() {
    knife = &AddProp<Knife>(DataManager::name_Knife, Vec3(6.f, 5.f, 12.f), 70);
    knife->object().SetParent(&map->object());
    overFruit = &Marker("animaTarget", Vec3(9.f, 6.f, 10.f), Vec3(0.f, 30.f, 80.f));
    knife->animaTarget = overFruit;
    burst = &Effect("effect_Compound");
    knife->effect_Compound = burst;

    coco = &AddProp<Coco>(DataManager::name_Coco, Vec3(9.f, 5.f, 10.f), 200);
    knife->coco = coco;
    knife->compoundObj_Coco = Pieces("CocoPiece", 2, Vec3(9.f, 5.f, 10.f));
    coco->knife = knife;
    coco->compoundObj_Coco = knife->compoundObj_Coco;
    coco->effect_Compound = &Effect("effect_Compound");

    melon = &AddProp<Watermelon>(DataManager::name_Watermelon, Vec3(12.f, 5.f, 10.f), 900);
    knife->watermelon = melon;
    knife->compoundObj_Watermelon = Pieces("MelonPiece", 2, Vec3(12.f, 5.f, 10.f));
    melon->knife = knife;
    melon->compoundObj_Watermelon = knife->compoundObj_Watermelon;
    melon->effect_Compound = &Effect("effect_Compound");

    for (int i = 0; i < 2; ++i) {
      const Vec3 at(4.f + 3.f * static_cast<float>(i), 5.f, 14.f);
      WatermelonHalf& h = AddProp<WatermelonHalf>(DataManager::name_WatermelonHalf, at, 450);
      overHalf[i] = &Marker("animaTarget", at + Vec3(0.f, 1.f, 0.f), Vec3(0.f, 60.f * static_cast<float>(i + 1), 90.f));
      h.animaTarget = overHalf[i];
      h.compoundObj_WatermelonHalf = Pieces("Quarter" + std::to_string(i) + "_", 2, at);
      h.knife = knife;
      h.effect_Compound = &Effect("effect_Compound");
      halves[i] = &h;
    }
    quarter = &AddProp<WatermelonQuarter>("WatermelonQuarter", Vec3(2.f, 5.f, 8.f), 220);
    fruits = &AddProp<Fruits>("Apple", Vec3(3.f, 5.f, 8.f), 30);

    test::Step(world);  // rest poses, cue sources
  }

  void Drag(Prop& held, Object& onto) {
    held.object().transform().SetPosition(kDragged);
    Contact(held, onto);
  }

  int32_t TotalWeight() {
    int32_t sum = 0;
    for (Prop* p : world.FindAll<Prop>()) sum += p->weight;
    return sum;
  }
};

class FruitTest : public ::testing::Test {};

struct CutCase {
  const char* label;
  std::function<Prop&(FruitScene&)> fruit;
  std::function<Object&(FruitScene&)> target;  // where the knife saws
  std::function<std::vector<ObjRef>(FruitScene&)> pieces;
};

const CutCase kCuts[] = {
    {"coconut", [](FruitScene& s) -> Prop& { return *s.coco; }, [](FruitScene& s) -> Object& { return *s.overFruit; },
     [](FruitScene& s) { return s.knife->compoundObj_Coco; }},
    {"watermelon", [](FruitScene& s) -> Prop& { return *s.melon; },
     [](FruitScene& s) -> Object& { return *s.overFruit; },
     [](FruitScene& s) { return s.knife->compoundObj_Watermelon; }},
    {"first half", [](FruitScene& s) -> Prop& { return *s.halves[0]; },
     [](FruitScene& s) -> Object& { return *s.overHalf[0]; },
     [](FruitScene& s) { return s.halves[0]->compoundObj_WatermelonHalf; }},
    {"second half", [](FruitScene& s) -> Prop& { return *s.halves[1]; },
     [](FruitScene& s) -> Object& { return *s.overHalf[1]; },
     [](FruitScene& s) { return s.halves[1]->compoundObj_WatermelonHalf; }},
};

// The knife takes its pose target's pose at once, saws along its local X
// (0 -> 1 -> 0 -> 1 -> 0) for 1 s with "Cut" sounding; then the burst,
// "Compound" and a pulse, fruit and knife hidden, the fruit's own pieces
// shown, the knife back under the level at its rest pose. No weight changes.
TEST_F(FruitTest, KnifeCutsEachFruitIntoItsPieces) {
  for (const CutCase& c : kCuts) {
    SCOPED_TRACE(c.label);
    FruitScene s;
    Prop& fruit = c.fruit(s);
    Object& target = c.target(s);
    const std::vector<ObjRef> pieces = c.pieces(s);
    const int32_t total = s.TotalWeight();
    s.Drag(*s.knife, fruit.object());

    ExpectBusy(*s.knife);
    EXPECT_EQ(s.knife->object().parent(), &target);
    ExpectVec(s.knife->object().transform().position(), target.transform().position());
    ExpectSameRotation(s.knife->object().transform().rotation(), target.transform().rotation());
    EXPECT_TRUE(s.Playing(DataManager::audio_Cut));
    for (const auto& [frame, x] : std::vector<std::pair<int, float>>{{25, 1.f}, {50, 0.f}, {75, 1.f}}) {
      s.StepTo(frame);
      EXPECT_NEAR(s.knife->object().transform().localPosition().x, x, 1e-4f) << frame;
    }
    s.StepTo(99);
    ExpectBusy(*s.knife);
    EXPECT_TRUE(fruit.object().activeSelf());
    EXPECT_TRUE(s.AllShown(pieces, false));
    EXPECT_FALSE(s.Played(DataManager::audio_Compound));
    EXPECT_EQ(s.pulses(), 0);

    s.StepTo(100);
    EXPECT_EQ(s.burst->plays, 1);
    EXPECT_TRUE(s.Played(DataManager::audio_Compound));
    EXPECT_EQ(s.pulses(), 1);
    EXPECT_FALSE(fruit.object().activeSelf());
    EXPECT_FALSE(s.knife->object().activeSelf());
    EXPECT_TRUE(s.AllShown(pieces, true));
    EXPECT_FALSE(s.Playing(DataManager::audio_Cut));
    EXPECT_EQ(s.Count(DataManager::audio_Cut, "stop"), 1);
    EXPECT_EQ(s.knife->object().parent(), &s.map->object());
    ExpectBackAtRest(*s.knife);
    EXPECT_EQ(s.TotalWeight(), total);
    // Only the touched fruit is cut.
    for (const CutCase& other : kCuts) {
      if (&other.fruit(s) != &fruit) {
        EXPECT_TRUE(other.fruit(s).object().activeSelf()) << other.label;
      }
    }
  }
}

// A touched half lends the knife its own pose target and pieces.
TEST_F(FruitTest, KnifeTakesTheTouchedHalfsTargetAndPieces) {
  FruitScene s;
  s.Drag(*s.knife, s.halves[1]->object());
  EXPECT_EQ(s.knife->watermelonHalf.get(), s.halves[1]);
  EXPECT_EQ(s.knife->animaTarget.get(), s.overHalf[1]);
  EXPECT_EQ(s.knife->compoundObj_WatermelonHalf, s.halves[1]->compoundObj_WatermelonHalf);
  s.StepTo(100);
  EXPECT_TRUE(s.AllShown(s.halves[0]->compoundObj_WatermelonHalf, false));
  EXPECT_TRUE(s.halves[0]->object().activeSelf());
}

// The switches gate only the cues and the pulse; the cut runs the same.
TEST_F(FruitTest, SwitchesOffSilenceTheCutButNotItsResult) {
  struct Case {
    bool sound, vibration;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off") + ", vibration " + (c.vibration ? "on" : "off"));
    FruitScene s;
    s.ui->settingPanel->isPlayMusic = c.sound;
    s.ui->settingPanel->isPlayVirbate = c.vibration;
    s.Drag(*s.knife, s.coco->object());
    s.StepTo(100);
    EXPECT_EQ(s.recording().Played().empty(), !c.sound);
    EXPECT_EQ(s.pulses(), c.vibration ? 1 : 0);
    EXPECT_FALSE(s.coco->object().activeSelf());
    EXPECT_TRUE(s.AllShown(s.knife->compoundObj_Coco, true));
    ExpectBackAtRest(*s.knife);
  }
}

// The same cut started from the fruit's side (nothing in the game calls
// it): the knife saws at its current target; the fruit's own burst, cue only
// for the coconut, a pulse, both hidden, the fruit's pieces shown.
TEST_F(FruitTest, CutStartedFromTheFruitsSide) {
  struct Case {
    const char* label;
    std::function<void(FruitScene&)> start;
    std::function<Prop&(FruitScene&)> fruit;
    std::function<ParticleEffect&(FruitScene&)> burst;
    std::function<std::vector<ObjRef>(FruitScene&)> pieces;
    bool cue;
  };
  const Case cases[] = {
      {"coconut", [](FruitScene& s) { s.coco->InteractionKnife(); }, [](FruitScene& s) -> Prop& { return *s.coco; },
       [](FruitScene& s) -> ParticleEffect& { return *s.coco->effect_Compound; },
       [](FruitScene& s) { return s.coco->compoundObj_Coco; }, true},
      {"watermelon", [](FruitScene& s) { s.melon->InteractionKnife(); },
       [](FruitScene& s) -> Prop& { return *s.melon; },
       [](FruitScene& s) -> ParticleEffect& { return *s.melon->effect_Compound; },
       [](FruitScene& s) { return s.melon->compoundObj_Watermelon; }, false},
      {"half", [](FruitScene& s) { s.halves[0]->InteractionKnife(); },
       [](FruitScene& s) -> Prop& { return *s.halves[0]; },
       [](FruitScene& s) -> ParticleEffect& { return *s.halves[0]->effect_Compound; },
       [](FruitScene& s) { return s.halves[0]->compoundObj_WatermelonHalf; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FruitScene s;
    c.start(s);
    EXPECT_EQ(s.knife->object().parent(), s.overFruit);
    EXPECT_TRUE(s.Playing(DataManager::audio_Cut));
    s.StepTo(99);
    EXPECT_TRUE(c.fruit(s).object().activeSelf());
    s.StepTo(100);
    EXPECT_EQ(c.burst(s).plays, 1);
    EXPECT_EQ(s.burst->plays, 0);
    EXPECT_EQ(s.Played(DataManager::audio_Compound), c.cue);
    EXPECT_EQ(s.pulses(), 1);
    EXPECT_FALSE(s.knife->object().activeSelf());
    EXPECT_FALSE(c.fruit(s).object().activeSelf());
    EXPECT_TRUE(s.AllShown(c.pieces(s), true));
    EXPECT_EQ(s.knife->object().parent(), &s.map->object());
    ExpectBackAtRest(c.fruit(s));
  }
}

// ---------------------------------------------------------------- put-back and missing content

// Any fruit dragged onto another prop, and the knife onto anything it does
// not cut, pause and go straight back; the knife can still cut afterwards.
TEST_F(FruitTest, FruitAndUncutPartnersGoStraightBack) {
  struct Case {
    const char* label;
    std::function<Prop&(FruitScene&)> held;
    std::function<Object&(FruitScene&)> onto;
  };
  auto knife = [](FruitScene& s) -> Prop& { return *s.knife; };
  const Case cases[] = {
      {"coconut on the knife", [](FruitScene& s) -> Prop& { return *s.coco; },
       [](FruitScene& s) -> Object& { return s.knife->object(); }},
      {"watermelon on the coconut", [](FruitScene& s) -> Prop& { return *s.melon; },
       [](FruitScene& s) -> Object& { return s.coco->object(); }},
      {"half on the knife", [](FruitScene& s) -> Prop& { return *s.halves[0]; },
       [](FruitScene& s) -> Object& { return s.knife->object(); }},
      {"quarter on the half", [](FruitScene& s) -> Prop& { return *s.quarter; },
       [](FruitScene& s) -> Object& { return s.halves[1]->object(); }},
      {"fruit on the watermelon", [](FruitScene& s) -> Prop& { return *s.fruits; },
       [](FruitScene& s) -> Object& { return s.melon->object(); }},
      {"knife on a quarter", knife, [](FruitScene& s) -> Object& { return s.quarter->object(); }},
      {"knife on a plain fruit", knife, [](FruitScene& s) -> Object& { return s.fruits->object(); }},
      {"knife on a lower-case coconut", knife, [](FruitScene& s) -> Object& { return s.Partner("coco"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FruitScene s;
    Prop& held = c.held(s);
    s.Drag(held, c.onto(s));
    ExpectBackAtRest(held);
    EXPECT_EQ(s.player->prop.get(), nullptr);
    s.StepTo(120);
    ExpectBackAtRest(held);
    EXPECT_TRUE(s.recording().Played().empty());
    EXPECT_EQ(s.knife->object().parent(), &s.map->object());

    s.Drag(*s.knife, s.coco->object());
    s.StepTo(100);
    EXPECT_FALSE(s.coco->object().activeSelf());
    EXPECT_TRUE(s.AllShown(s.knife->compoundObj_Coco, true));
  }
}

// A cut whose partners are missing is refused before anything moves: logged
// by name, the knife put back, its own pose target kept.
TEST_F(FruitTest, MissingContentPutsTheKnifeBack) {
  struct Case {
    const char* label;
    std::function<Object&(FruitScene&)> onto;
    std::function<void(FruitScene&)> breakContent;
    const char* logged;
  };
  auto onCoco = [](FruitScene& s) -> Object& { return s.coco->object(); };
  auto onHalf = [](FruitScene& s) -> Object& { return s.halves[0]->object(); };
  const Case cases[] = {
      {"no coconut", onCoco, [](FruitScene& s) { s.knife->coco = nullptr; }, "coco"},
      {"no pose target", onCoco, [](FruitScene& s) { s.knife->animaTarget = {}; }, "animaTarget"},
      {"no burst", onCoco, [](FruitScene& s) { s.knife->effect_Compound = nullptr; }, "effect_Compound"},
      {"an unset piece", onCoco, [](FruitScene& s) { s.knife->compoundObj_Coco[1] = {}; }, "compoundObj_Coco"},
      {"no watermelon", [](FruitScene& s) -> Object& { return s.melon->object(); },
       [](FruitScene& s) { s.knife->watermelon = nullptr; }, "watermelon"},
      {"a half without its component",
       [](FruitScene& s) -> Object& { return s.Partner(DataManager::name_WatermelonHalf); }, nullptr,
       "WatermelonHalf"},
      {"a half without its target", onHalf, [](FruitScene& s) { s.halves[0]->animaTarget = {}; }, "animaTarget"},
      {"a half with an unset piece", onHalf,
       [](FruitScene& s) { s.halves[0]->compoundObj_WatermelonHalf[0] = {}; }, "compoundObj_WatermelonHalf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FruitScene s;
    if (c.breakContent) c.breakContent(s);
    const ObjRef target = s.knife->animaTarget;
    Object& onto = c.onto(s);

    testing::internal::CaptureStderr();
    s.Drag(*s.knife, onto);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    ExpectBackAtRest(*s.knife);
    EXPECT_EQ(s.knife->animaTarget, target);
    EXPECT_FALSE(s.knife->watermelonHalf);
    s.StepTo(120);
    ExpectBackAtRest(*s.knife);
    EXPECT_TRUE(s.knife->object().activeSelf());
    EXPECT_EQ(s.knife->object().parent(), &s.map->object());
    EXPECT_TRUE(s.recording().Played().empty());
    EXPECT_EQ(s.pulses(), 0);
    EXPECT_TRUE(onto.activeSelf());
  }
}

// Without a current level to return to, the cut still completes and play
// resumes; the knife stays under its pose target and the fault is logged.
TEST_F(FruitTest, CutWithoutACurrentLevelStillEnds) {
  FruitScene s;
  s.maps->currentMap = nullptr;
  s.Drag(*s.knife, s.coco->object());
  testing::internal::CaptureStderr();
  s.StepTo(100);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no current level"), std::string::npos) << log;
  EXPECT_EQ(s.knife->object().parent(), s.overFruit);
  ExpectBackAtRest(*s.knife);
  EXPECT_FALSE(s.Playing(DataManager::audio_Cut));
}

}  // namespace
}  // namespace tare
