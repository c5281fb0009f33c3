// The metal tools and the plank: the knife ground on the stone, the iron
// turned into the knife, the hilt fitted from either side, the plank filed
// into the bat; timelines to the frame at the fixed 0.01 s step.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/props/fire_tools/BaseballBat.h"
#include "game/props/fire_tools/Files.h"
#include "game/props/fire_tools/FruitKnife.h"
#include "game/props/fire_tools/GoldIngot.h"
#include "game/props/fire_tools/Iron.h"
#include "game/props/fire_tools/KnifeStone.h"
#include "game/props/fire_tools/Plank.h"
#include "game/props/fire_tools/Wood_Entirety.h"
#include "game/props/fire_tools/Wood_Half.h"
#include "tests/game/WorkbenchFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

// Held somewhere off its rest pose when the contact comes.
const Vec3 kDragged{6.5f, 6.f, 10.5f};

// The stone (turned, so local and world poses differ), the knife with blade,
// hilt and badge, the whole wood, the iron, the file with the plank and the
// bat. The knife is shown unless the iron is to make it.
struct ToolScene : test::WorkbenchScene {
  KnifeStone* stone = nullptr;
  FruitKnife* knife = nullptr;
  Object* blade = nullptr;
  Object* hilt = nullptr;
  ParticleEffect* knifeFix = nullptr;
  Wood_Entirety* wood = nullptr;
  ParticleEffect* woodFix = nullptr;
  Iron* iron = nullptr;
  ParticleEffect* ironBurst = nullptr;
  Files* files = nullptr;
  Plank* plank = nullptr;
  Object* alongPlank = nullptr;
  BaseballBat* bat = nullptr;
  ParticleEffect* fileBurst = nullptr;
  GoldIngot* ingot = nullptr;

  explicit ToolScene(bool knifeShown = true) {
    stone = &AddProp<KnifeStone>(DataManager::name_KnifeStone, Vec3(8.f, 5.f, 10.f), 300);
    stone->object().transform().SetEulerAngles(Vec3(0.f, 90.f, 0.f));

    knife = &AddProp<FruitKnife>(DataManager::name_FruitKnife, Vec3(6.f, 5.f, 12.f), 200);
    knife->minWeight = 100;
    knife->maxWeight = 260;
    knife->weightReduce_knifeStone = 30;
    knife->knifeStone = stone;
    blade = &world.CreateObject("blade", &knife->object());
    blade->transform().SetLocalScale(Vec3(0.2f, 0.1f, 2.f));
    knife->blade = blade;
    hilt = &world.CreateObject("hilt", &knife->object());
    hilt->SetActive(false);
    knife->hilt = hilt;
    knifeFix = &Effect("effect_fix", &knife->object());
    knife->effect_fix = knifeFix;
    AddBadge(*knife);

    wood = &AddProp<Wood_Entirety>(DataManager::name_WoodEntirety, Vec3(12.f, 5.f, 12.f), 50);
    for (Ref<Wood_Half>* half : {&wood->wood_HalfLeft, &wood->wood_HalfRight}) {
      Object& h = world.CreateObject(DataManager::name_WoodHalf, &wood->object());
      *half = &h.Add<Wood_Half>();
    }
    woodFix = &Effect("effect_fix", &wood->object());
    wood->effect_fix = woodFix;
    wood->fruitKnife = knife;
    knife->wood_Entirety = wood;

    iron = &AddProp<Iron>("Iron", Vec3(4.f, 5.f, 10.f), 150);
    iron->knifeStone = stone;
    iron->fruitKnife = knife;
    ironBurst = &Effect("effect_Compound", &stone->object());
    iron->effect_Compound = ironBurst;
    knife->object().SetActive(knifeShown);

    files = &AddProp<Files>("Files", Vec3(14.f, 5.f, 14.f), 60);
    plank = &AddProp<Plank>(DataManager::name_Plank, Vec3(14.f, 5.f, 8.f), 80);
    alongPlank = &world.CreateObject("target_Plank", &plank->object());
    alongPlank->transform().SetLocalPosition(Vec3(-1.75f, 0.3f, 0.f));
    alongPlank->transform().SetLocalEulerAngles(Vec3(0.f, 0.f, 20.f));
    files->target_Plank = alongPlank;
    bat = &AddProp<BaseballBat>("BaseballBat", Vec3(14.f, 5.f, 8.f), 90);
    bat->object().SetActive(false);
    files->plank = plank;
    files->baseballBat = bat;
    fileBurst = &Effect("effect_Compound");
    files->effect_Compound = fileBurst;

    ingot = &AddProp<GoldIngot>(DataManager::name_GoldIngot, Vec3(2.f, 5.f, 14.f), 120);

    test::Step(world);  // rest poses, cue sources
  }

  void Drag(Prop& held, Object& onto) {
    held.object().transform().SetPosition(kDragged);
    Contact(held, onto);
  }
};

class ToolsTest : public ::testing::Test {};

// The tool's position on the work piece's stroke axis.
float LocalAxis(const Prop& p, int axis) { return p.object().transform().localPosition()[axis]; }

// ---------------------------------------------------------------- grinding the knife

// The knife jumps to its pose on the stone, strokes along the stone's Z for
// 1 s with "GrindKnife" sounding, and only then is shorter and lighter.
TEST_F(ToolsTest, GrindingTheKnifeFollowsItsTimeline) {
  ToolScene s;
  const Transform& st = s.stone->object().transform();
  s.Drag(*s.knife, s.stone->object());

  ExpectBusy(*s.knife);
  EXPECT_EQ(s.knife->object().parent(), &s.stone->object());
  ExpectVec(s.knife->object().transform().localPosition(), Vec3(0.7f, 0.5f, 0.5f));
  ExpectVec(s.knife->object().transform().position(), st.TransformPoint(Vec3(0.7f, 0.5f, 0.5f)));
  // Turned 180 degrees about the stone's up axis.
  ExpectSameRotation(s.knife->object().transform().rotation(), st.rotation() * QuatAngleAxis(180.f, Vec3(0, 1, 0)));
  EXPECT_TRUE(s.Playing(DataManager::audio_GrindKnife));

  for (const auto& [frame, z] : std::vector<std::pair<int, float>>{{25, -0.5f}, {50, 0.5f}, {75, -0.5f}}) {
    s.StepTo(frame);
    EXPECT_NEAR(LocalAxis(*s.knife, 2), z, 1e-4f) << frame;
    EXPECT_NEAR(s.knife->object().transform().localPosition().x, 0.7f, 1e-5f);
  }
  s.StepTo(99);
  ExpectBusy(*s.knife);
  EXPECT_EQ(s.knife->weight, 200);
  EXPECT_FLOAT_EQ(s.blade->transform().localScale().z, 2.f);

  s.StepTo(100);
  EXPECT_FLOAT_EQ(s.blade->transform().localScale().z, 1.5f);
  ExpectVec(s.blade->transform().localScale(), Vec3(0.2f, 0.1f, 1.5f));
  EXPECT_EQ(s.knife->weight, 170);
  EXPECT_TRUE(s.knife->canvasWeight->text_ReduceWeight->object().activeSelf());
  EXPECT_FALSE(s.Playing(DataManager::audio_GrindKnife));
  EXPECT_EQ(s.Count(DataManager::audio_GrindKnife, "stop"), 1);
  ExpectBackAtRest(*s.knife);
  // The rest pose is a world pose: the knife stays the stone's child.
  EXPECT_EQ(s.knife->object().parent(), &s.stone->object());
  EXPECT_EQ(s.pulses(), 0);
}

// Each grinding takes 0.5 off the blade down to 0.8 and the authored amount
// off the weight while it is above its minimum (unclamped); at the floor and
// the minimum the motion and the cue still run.
TEST_F(ToolsTest, GrindingStopsAtTheBladeFloorAndTheMinimumWeight) {
  struct After {
    float bladeZ;
    int32_t weight;
  };
  const After expected[] = {{1.5f, 170}, {1.f, 140}, {0.8f, 110}, {0.8f, 80}, {0.8f, 80}};
  ToolScene s;
  int grinding = 0;
  for (const After& e : expected) {
    SCOPED_TRACE(++grinding);
    s.Drag(*s.knife, s.stone->object());
    EXPECT_TRUE(s.Playing(DataManager::audio_GrindKnife));
    s.StepTo(100);
    EXPECT_NEAR(s.blade->transform().localScale().z, e.bladeZ, 1e-6f);
    EXPECT_EQ(s.knife->weight, e.weight);
    ExpectBackAtRest(*s.knife);
  }
  EXPECT_EQ(s.Count(DataManager::audio_GrindKnife, "play"), 5);
}

// ---------------------------------------------------------------- the iron

// The iron sits unturned at its pose on the stone, strokes for 1 s, then the
// burst and "Compound" come and the iron and the knife swap in one step. The
// knife then works like any other.
TEST_F(ToolsTest, GroundIronTurnsIntoTheKnife) {
  ToolScene s(/*knifeShown=*/false);
  const Transform& st = s.stone->object().transform();
  s.Drag(*s.iron, s.stone->object());

  ExpectBusy(*s.iron);
  EXPECT_EQ(s.iron->object().parent(), &s.stone->object());
  ExpectVec(s.iron->object().transform().localPosition(), Vec3(0.f, 0.4f, 0.5f));
  ExpectSameRotation(s.iron->object().transform().rotation(), st.rotation());
  EXPECT_TRUE(s.Playing(DataManager::audio_GrindKnife));
  s.StepTo(25);
  EXPECT_NEAR(LocalAxis(*s.iron, 2), -0.5f, 1e-4f);

  s.StepTo(99);
  ExpectBusy(*s.iron);
  EXPECT_TRUE(s.iron->object().activeSelf());
  EXPECT_FALSE(s.knife->object().activeSelf());
  EXPECT_FALSE(s.Played(DataManager::audio_Compound));
  EXPECT_EQ(s.ironBurst->plays, 0);

  s.StepTo(100);
  EXPECT_EQ(s.ironBurst->plays, 1);
  EXPECT_TRUE(s.Played(DataManager::audio_Compound));
  EXPECT_FALSE(s.iron->object().activeSelf());
  EXPECT_TRUE(s.knife->object().activeSelf());
  EXPECT_FALSE(s.Playing(DataManager::audio_GrindKnife));
  ExpectBackAtRest(*s.iron);
  EXPECT_EQ(s.iron->weight, 150);
  EXPECT_EQ(s.knife->weight, 200);

  s.StepTo(101);  // the knife's first frame: its rest pose
  s.Drag(*s.knife, s.stone->object());
  s.StepTo(100);
  EXPECT_FLOAT_EQ(s.blade->transform().localScale().z, 1.5f);
  ExpectBackAtRest(*s.knife);
}

// ---------------------------------------------------------------- the hilt

// Knife onto the wood or wood onto the knife: neither moves, the dragged
// prop's fix effect and "Fix" run for 1 s, then the wood is hidden, the hilt
// shown and the knife 40 heavier whenever it was below its maximum, even by
// less than 40.
TEST_F(ToolsTest, HiltIsFittedFromEitherSideWithItsForty) {
  struct Case {
    bool knifeHeld;
    int32_t weight, after;
  };
  for (const Case c : {Case{true, 200, 240}, Case{true, 230, 270}, Case{true, 260, 260}, Case{false, 200, 240},
                       Case{false, 230, 270}, Case{false, 260, 260}}) {
    SCOPED_TRACE(std::string(c.knifeHeld ? "knife onto wood, " : "wood onto knife, ") + std::to_string(c.weight));
    ToolScene s;
    s.knife->weight = c.weight;
    Prop& held = c.knifeHeld ? static_cast<Prop&>(*s.knife) : *s.wood;
    Prop& still = c.knifeHeld ? static_cast<Prop&>(*s.wood) : *s.knife;
    ParticleEffect& fix = c.knifeHeld ? *s.knifeFix : *s.woodFix;
    ParticleEffect& otherFix = c.knifeHeld ? *s.woodFix : *s.knifeFix;
    held.object().transform().SetPosition(kDragged);
    s.Contact(held, still.object());

    ExpectBusy(held);
    EXPECT_TRUE(fix.playing);
    EXPECT_EQ(otherFix.plays, 0);
    EXPECT_TRUE(s.Playing(DataManager::audio_Fix));
    s.StepTo(99);
    ExpectBusy(held);
    ExpectVec(held.object().transform().position(), kDragged);
    ExpectVec(still.object().transform().position(), still.initPos());
    EXPECT_EQ(s.knife->weight, c.weight);
    EXPECT_TRUE(s.wood->object().activeSelf());
    EXPECT_FALSE(s.hilt->activeSelf());

    s.StepTo(100);
    EXPECT_FALSE(fix.playing);
    EXPECT_EQ(s.knife->weight, c.after);
    EXPECT_FALSE(s.Playing(DataManager::audio_Fix));
    EXPECT_EQ(s.Count(DataManager::audio_Fix, "stop"), 1);
    EXPECT_FALSE(s.wood->object().activeSelf());
    EXPECT_TRUE(s.hilt->activeSelf());
    ExpectBackAtRest(held);
    EXPECT_EQ(s.wood->weight, 50);
  }
}

// ---------------------------------------------------------------- filing

// The file sits at the pose's origin, unturned, strokes 3.5 along its X for
// 1 s with "MakeBaseballBat" sounding, then the burst and "Compound" come
// and the bat takes the plank's place.
TEST_F(ToolsTest, FilingTurnsThePlankIntoTheBat) {
  ToolScene s;
  s.Drag(*s.files, s.plank->object());

  ExpectBusy(*s.files);
  EXPECT_EQ(s.files->object().parent(), s.alongPlank);
  ExpectVec(s.files->object().transform().position(), s.alongPlank->transform().position());
  ExpectSameRotation(s.files->object().transform().rotation(), s.alongPlank->transform().rotation());
  EXPECT_TRUE(s.Playing(DataManager::audio_MakeBaseballBat));
  for (const auto& [frame, x] : std::vector<std::pair<int, float>>{{25, 3.5f}, {50, 0.f}, {75, 3.5f}}) {
    s.StepTo(frame);
    EXPECT_NEAR(LocalAxis(*s.files, 0), x, 1e-4f) << frame;
  }
  s.StepTo(99);
  ExpectBusy(*s.files);
  EXPECT_TRUE(s.plank->object().activeSelf());
  EXPECT_FALSE(s.bat->object().activeSelf());

  s.StepTo(100);
  EXPECT_EQ(s.fileBurst->plays, 1);
  EXPECT_TRUE(s.Played(DataManager::audio_Compound));
  EXPECT_FALSE(s.Playing(DataManager::audio_MakeBaseballBat));
  EXPECT_FALSE(s.plank->object().activeSelf());
  EXPECT_TRUE(s.bat->object().activeSelf());
  ExpectBackAtRest(*s.files);
  EXPECT_EQ(s.files->object().parent(), s.alongPlank);
  EXPECT_EQ(s.files->weight, 60);
  EXPECT_EQ(s.plank->weight, 80);
}

// ---------------------------------------------------------------- no match and missing content

// Passive props, tools on the wrong partner (names are exact and
// case-sensitive) and tools whose authored partners are missing all go back
// at once: nothing moves, sounds, shows or changes weight; a missing partner
// is named in the error log.
TEST_F(ToolsTest, NoMatchOrMissingContentPutsThePropBack) {
  struct Case {
    const char* label;
    std::function<Prop&(ToolScene&)> held;
    const char* partner;
    std::function<void(ToolScene&)> breakContent;
    const char* logged;  // empty: no error expected
  };
  auto knife = [](ToolScene& s) -> Prop& { return *s.knife; };
  auto iron = [](ToolScene& s) -> Prop& { return *s.iron; };
  auto files = [](ToolScene& s) -> Prop& { return *s.files; };
  const Case cases[] = {
      {"stone", [](ToolScene& s) -> Prop& { return *s.stone; }, DataManager::name_FruitKnife, nullptr, ""},
      {"plank", [](ToolScene& s) -> Prop& { return *s.plank; }, "Files", nullptr, ""},
      {"bat", [](ToolScene& s) -> Prop& { return *s.bat; }, DataManager::name_Plank, nullptr, ""},
      {"ingot", [](ToolScene& s) -> Prop& { return *s.ingot; }, DataManager::name_KnifeStone, nullptr, ""},
      {"knife on the plank", knife, DataManager::name_Plank, nullptr, ""},
      {"knife on a lower-case stone", knife, "knifeStone", nullptr, ""},
      {"iron on the wood", iron, DataManager::name_WoodEntirety, nullptr, ""},
      {"file on the stone", files, DataManager::name_KnifeStone, nullptr, ""},
      {"knife without its stone", knife, DataManager::name_KnifeStone,
       [](ToolScene& s) { s.knife->knifeStone = nullptr; }, "knifeStone"},
      {"knife without its blade", knife, DataManager::name_KnifeStone, [](ToolScene& s) { s.knife->blade = {}; },
       "blade"},
      {"knife without its wood", knife, DataManager::name_WoodEntirety,
       [](ToolScene& s) { s.knife->wood_Entirety = nullptr; }, "wood_Entirety"},
      {"knife without its hilt", knife, DataManager::name_WoodEntirety, [](ToolScene& s) { s.knife->hilt = {}; },
       "hilt"},
      {"knife without its fix effect", knife, DataManager::name_WoodEntirety,
       [](ToolScene& s) { s.knife->effect_fix = nullptr; }, "effect_fix"},
      {"iron without its stone", iron, DataManager::name_KnifeStone,
       [](ToolScene& s) { s.iron->knifeStone = nullptr; }, "knifeStone"},
      {"iron without its knife", iron, DataManager::name_KnifeStone,
       [](ToolScene& s) { s.iron->fruitKnife = nullptr; }, "fruitKnife"},
      {"iron without its burst", iron, DataManager::name_KnifeStone,
       [](ToolScene& s) { s.iron->effect_Compound = nullptr; }, "effect_Compound"},
      {"file without its pose", files, DataManager::name_Plank, [](ToolScene& s) { s.files->target_Plank = {}; },
       "target_Plank"},
      {"file without its plank", files, DataManager::name_Plank, [](ToolScene& s) { s.files->plank = nullptr; },
       "plank"},
      {"file without its bat", files, DataManager::name_Plank,
       [](ToolScene& s) { s.files->baseballBat = nullptr; }, "baseballBat"},
      {"file without its burst", files, DataManager::name_Plank,
       [](ToolScene& s) { s.files->effect_Compound = nullptr; }, "effect_Compound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ToolScene s;
    if (c.breakContent) c.breakContent(s);
    Prop& held = c.held(s);
    Object* parent = held.object().parent();
    Object& partner = s.Partner(c.partner);

    testing::internal::CaptureStderr();
    s.Drag(held, partner);
    const std::string log = testing::internal::GetCapturedStderr();

    ExpectBackAtRest(held);
    EXPECT_EQ(s.player->prop.get(), nullptr);
    if (*c.logged)
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("error"), std::string::npos) << log;
    s.StepTo(200);
    ExpectBackAtRest(held);
    EXPECT_EQ(held.object().parent(), parent);
    EXPECT_TRUE(s.recording().Played().empty());
    EXPECT_EQ(s.knife->weight, 200);
    EXPECT_FLOAT_EQ(s.blade->transform().localScale().z, 2.f);
    EXPECT_FALSE(s.hilt->activeSelf());
    EXPECT_TRUE(s.wood->object().activeSelf());
    EXPECT_TRUE(s.iron->object().activeSelf());
    EXPECT_TRUE(s.plank->object().activeSelf());
    EXPECT_FALSE(s.bat->object().activeSelf());
    EXPECT_EQ(s.knifeFix->plays + s.ironBurst->plays + s.fileBurst->plays, 0);
  }
}

}  // namespace
}  // namespace tare
