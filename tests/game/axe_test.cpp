// The axe splitting the whole wood by either scheme, the whole wood fitted
// to the fruit knife as its hilt, and the content faults the axe survives:
// timelines to the frame at the fixed 0.01 s step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/props/fire_tools/Axe.h"
#include "game/props/fire_tools/FruitKnife.h"
#include "game/props/fire_tools/Wood_Entirety.h"
#include "game/props/fire_tools/Wood_Half.h"
#include "tests/game/FireFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;
using Cues = std::vector<std::string>;

const Vec3 kDragged{7.f, 6.f, 9.f};
const Vec3 kChopAt{12.f, 6.f, 10.f};
const Vec3 kChopTurn{0.f, 30.f, 0.f};

// The axe, the whole wood with its collider and badge, its two halves as its
// first two children (collider and badge off until the split), four swap
// pieces for scheme 2 and a fruit knife with a hidden hilt.
struct AxeScene : test::FireScene {
  Axe* axe = nullptr;
  Object* chop = nullptr;
  Wood_Entirety* wood = nullptr;
  CanvasWeight* woodBadge = nullptr;
  Wood_Half* left = nullptr;
  Wood_Half* right = nullptr;
  std::vector<Object*> pieces;
  ParticleEffect* burst = nullptr;
  FruitKnife* knife = nullptr;
  Object* hilt = nullptr;

  explicit AxeScene(int32_t scheme) {
    axe = &AddProp<Axe>("Axe", Vec3(4.f, 5.f, 8.f), 20);
    axe->schemeIndex = scheme;
    chop = &Marker("target_WoodEntirety", kChopAt, kChopTurn);
    axe->target_WoodEntirety = chop;
    burst = &Effect("effect_Compound", &axe->object());
    axe->effect_Compound = burst;

    wood = &AddProp<Wood_Entirety>(DataManager::name_WoodEntirety, Vec3(12.f, 5.f, 10.f), 100);
    left = &Half(Vec3(-0.3f, 0.f, 0.f), 40);
    right = &Half(Vec3(0.3f, 0.f, 0.f), 60);
    woodBadge = &AddBadge(*wood);
    wood->wood_HalfLeft = left;
    wood->wood_HalfRight = right;
    wood->effect_fix = &Effect("effect_fix", &wood->object());
    axe->wood_Entirety = wood;
    for (int i = 0; i < 4; ++i) {
      Object& p = world.CreateObject("WoodPiece" + std::to_string(i));
      p.SetActive(i < 2);
      pieces.push_back(&p);
      axe->woodHalfs.push_back(&p);
    }

    knife = &AddProp<FruitKnife>(DataManager::name_FruitKnife, Vec3(4.f, 5.f, 12.f), 100);
    knife->maxWeight = 1000;
    hilt = &world.CreateObject("hilt", &knife->object());
    hilt->SetActive(false);
    knife->hilt = hilt;
    wood->fruitKnife = knife;

    test::Step(world);
    ClearCues();
  }

  Wood_Half& Half(Vec3 local, int32_t weight) {
    Object& o = world.CreateObject(DataManager::name_WoodHalf, &wood->object());
    o.tag = DataManager::tag_Prop;
    o.layer = test::kPropLayer;
    o.transform().SetLocalPosition(local);
    BoxCollider& box = o.Add<BoxCollider>();
    box.isTrigger = true;
    box.SetEnabled(false);
    Wood_Half& h = o.Add<Wood_Half>();
    h.weight = weight;
    h.maxWeight = 1000;
    AddBadge(h).object().SetActive(false);
    return h;
  }

  void Chop() { Drag(*axe, wood->object(), kDragged); }
  bool Collider(const Prop& p) { return p.object().Get<BoxCollider>()->enabled(); }
  float LocalZ(const Prop& p) {
    return glm::degrees(glm::angle(p.object().transform().localRotation())) *
           (glm::axis(p.object().transform().localRotation()).z < 0.f ? -1.f : 1.f);
  }
};

void ExpectLocalEuler(const Transform& t, Vec3 euler) { ExpectSameRotation(t.localRotation(), QuatFromEuler(euler)); }

class AxeTest : public ::testing::Test {};

// Both schemes: the axe jumps under the chopping pose at once, waits 0.2 s,
// swings to (0, 90, 0) by 0.7 s and back from 0.71 s to 0.81 s, when the
// split happens. Scheme 1 resumes play at 1.11 s, scheme 2 at 0.81 s; the axe
// stays a child of the pose, back at its rest world pose. No weight changes.
TEST_F(AxeTest, SwingTimesAndWhenPlayResumes) {
  struct Case {
    int32_t scheme;
    int end;
  };
  for (const Case c : {Case{1, 111}, Case{2, 81}}) {
    SCOPED_TRACE(c.scheme);
    AxeScene s(c.scheme);
    s.Chop();
    ExpectBusy(*s.axe);
    const Transform& t = s.axe->object().transform();
    EXPECT_EQ(s.axe->object().parent(), s.chop);
    ExpectVec(t.position(), kChopAt);
    ExpectSameRotation(t.rotation(), QuatFromEuler(kChopTurn));

    s.StepTo(20);
    ExpectLocalEuler(t, Vec3(0.f));
    s.StepTo(45);
    ExpectLocalEuler(t, Vec3(0.f, 45.f, 0.f));
    s.StepTo(71);
    ExpectLocalEuler(t, Vec3(0.f, 90.f, 0.f));
    s.StepTo(76);
    ExpectLocalEuler(t, Vec3(0.f, 45.f, 0.f));
    s.StepTo(80);
    ExpectBusy(*s.axe);
    EXPECT_TRUE(s.Cues().empty());
    EXPECT_TRUE(s.Collider(*s.wood));
    s.StepTo(81);
    EXPECT_FALSE(s.Collider(*s.wood));
    EXPECT_EQ(s.Cues().front(), "play:CutWood");
    if (c.end > 81) {
      ExpectBusy(*s.axe);
      s.StepTo(c.end - 1);
      ExpectBusy(*s.axe);
      s.StepTo(c.end);
    }
    ExpectBackAtRest(*s.axe);
    EXPECT_EQ(s.axe->object().parent(), s.chop);
    EXPECT_FALSE(s.woodBadge->object().activeSelf());
    EXPECT_TRUE(s.wood->object().activeSelf());
    EXPECT_EQ(s.wood->weight, 100);
    EXPECT_EQ(s.axe->weight, 20);
  }
}

// Scheme 1: the halves open to +100 and -100 degrees about their local Z in
// 0.3 s from 0.81 s; at 1.11 s their colliders and badges come on, each
// badge under its half, showing the half's weight and following it.
TEST_F(AxeTest, SchemeOneOpensTheHalvesIntoPropsOfTheirOwn) {
  AxeScene s(1);
  s.Chop();
  s.StepTo(96);
  EXPECT_NEAR(s.LocalZ(*s.left), 50.f, 0.5f);
  EXPECT_NEAR(s.LocalZ(*s.right), -50.f, 0.5f);
  s.StepTo(110);
  EXPECT_FALSE(s.Collider(*s.left));
  EXPECT_FALSE(s.left->canvasWeight->object().activeSelf());
  EXPECT_EQ(s.Cues(), Cues{"play:CutWood"});
  s.StepTo(111);
  ExpectLocalEuler(s.left->object().transform(), Vec3(0.f, 0.f, 100.f));
  ExpectLocalEuler(s.right->object().transform(), Vec3(0.f, 0.f, -100.f));
  EXPECT_EQ(s.Cues(), (Cues{"play:CutWood", "stop:CutWood"}));
  for (Wood_Half* h : {s.left, s.right}) {
    SCOPED_TRACE(h->weight);
    EXPECT_TRUE(s.Collider(*h));
    Object& badge = h->canvasWeight->object();
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_EQ(badge.parent(), &h->object());
  }
  s.StepTo(112);
  EXPECT_EQ(s.left->canvasWeight->text_Weight->text, "40G");
  EXPECT_EQ(s.right->canvasWeight->text_Weight->text, "60G");
  Object& badge = s.left->canvasWeight->object();
  const Vec3 offset = badge.transform().position() - s.left->object().transform().position();
  s.left->object().transform().SetPosition(Vec3(3.f, 6.f, 3.f));
  ExpectVec(badge.transform().position() - s.left->object().transform().position(), offset);
  EXPECT_FALSE(s.burst->playing);
  for (Object* p : s.pieces) EXPECT_EQ(p->activeSelf(), p == s.pieces[0] || p == s.pieces[1]);
}

// Scheme 2: at 0.81 s the burst and "Compound" play, pieces 0 and 1 are
// hidden and 2 and 3 shown; "CutWood" is left to run out.
TEST_F(AxeTest, SchemeTwoSwapsTheAuthoredPieces) {
  AxeScene s(2);
  s.Chop();
  s.StepTo(80);
  EXPECT_FALSE(s.burst->playing);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.pieces[i]->activeSelf(), i < 2);
  s.StepTo(81);
  EXPECT_TRUE(s.burst->playing);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.pieces[i]->activeSelf(), i >= 2);
  EXPECT_EQ(s.Cues(), (Cues{"play:CutWood", "play:Compound"}));
  EXPECT_FALSE(s.Collider(*s.left));  // the halves take no part
  ExpectLocalEuler(s.left->object().transform(), Vec3(0.f));
  s.StepTo(200);
  EXPECT_EQ(s.Count(DataManager::audio_CutWood, "stop"), 0);
}

// A scheme other than 1 and 2 has no outcome: instead of a game paused for
// good, the axe goes straight back (never reparented) with an error line,
// and the wood is untouched. Missing content for a known scheme does the same.
TEST_F(AxeTest, UnknownSchemeOrMissingContentPutsTheAxeBack) {
  struct Case {
    const char* label;
    int32_t scheme;
    int dropHalf;  // scheme 1: remove the Wood_Half of this child (-1: none)
    size_t pieces;
    const char* says;
  };
  for (const Case c : {Case{"scheme 0", 0, -1, 4, "schemeIndex 0"}, Case{"scheme 3", 3, -1, 4, "schemeIndex 3"},
                       Case{"scheme -1", -1, -1, 4, "schemeIndex -1"},
                       Case{"scheme 2, three pieces", 2, -1, 3, "woodHalfs"},
                       Case{"scheme 1, no right half", 1, 1, 4, "Wood_Half"}}) {
    SCOPED_TRACE(c.label);
    AxeScene s(c.scheme);
    s.axe->woodHalfs.resize(c.pieces);
    if (c.dropHalf >= 0) {
      Object* child = s.wood->object().child(static_cast<size_t>(c.dropHalf));
      s.world.Destroy(*child);
      test::Step(s.world);
    }
    testing::internal::CaptureStderr();
    s.Chop();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    ExpectBackAtRest(*s.axe);
    EXPECT_EQ(s.axe->object().parent(), nullptr);
    s.StepTo(150);
    EXPECT_TRUE(s.Cues().empty());
    EXPECT_TRUE(s.Collider(*s.wood));
    EXPECT_TRUE(s.woodBadge->object().activeSelf());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.pieces[i]->activeSelf(), i < 2);
  }
}

// The axe knows only "Wood_Entirety" (not a half, not charred wood); the
// whole wood dragged onto the axe only goes back, and so does a half.
TEST_F(AxeTest, OnlyTheAxeOntoTheWholeWoodChops) {
  AxeScene s(1);
  Object& charcoal = s.AddProp(DataManager::name_Charcoal, Vec3(4.f, 5.f, 16.f), 30).object();
  struct Case {
    Prop* held;
    Object* onto;
  };
  for (const Case c : {Case{s.axe, &s.left->object()}, Case{s.axe, &charcoal}, Case{s.wood, &s.axe->object()},
                       Case{s.left, &s.axe->object()}}) {
    SCOPED_TRACE(c.held->object().name + " onto " + c.onto->name);
    s.Drag(*c.held, *c.onto, kDragged);
    ExpectBackAtRest(*c.held);
    s.StepTo(150);
    EXPECT_TRUE(s.Cues().empty());
    EXPECT_TRUE(s.Collider(*s.wood));
    EXPECT_EQ(s.axe->object().parent(), nullptr);
  }
}

// ---------------------------------------------------------------- the hilt

// The whole wood onto the fruit knife: the fix effect and "Fix" for 1 s, where
// the wood touched the knife; then the wood is hidden, the hilt shown and the
// knife gains 40 if it is below its maximum.
TEST_F(AxeTest, WholeWoodBecomesTheKnifesHilt) {
  struct Case {
    int32_t knife, maxWeight, after;
  };
  for (const Case c : {Case{100, 1000, 140}, Case{990, 1000, 1030}, Case{1000, 1000, 1000}}) {
    SCOPED_TRACE(c.knife);
    AxeScene s(1);
    s.knife->weight = c.knife;
    s.knife->maxWeight = c.maxWeight;
    s.Drag(*s.wood, s.knife->object(), kDragged);
    ExpectBusy(*s.wood);
    EXPECT_TRUE(s.wood->effect_fix->playing);
    EXPECT_EQ(s.Cues(), Cues{"play:Fix"});
    s.StepTo(99);
    ExpectVec(s.wood->object().transform().position(), kDragged);
    EXPECT_FALSE(s.hilt->activeSelf());
    EXPECT_EQ(s.knife->weight, c.knife);
    s.StepTo(100);
    EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Start);
    EXPECT_TRUE(s.wood->isCanMove);
    EXPECT_FALSE(s.wood->object().activeSelf());
    EXPECT_TRUE(s.hilt->activeSelf());
    EXPECT_FALSE(s.wood->effect_fix->playing);
    EXPECT_EQ(s.Cues(), (Cues{"play:Fix", "stop:Fix"}));
    EXPECT_EQ(s.knife->weight, c.after);
  }
}

}  // namespace
}  // namespace tare
