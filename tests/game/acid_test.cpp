// The acid over the ore: the 1.6 s swap to the treated ore, with no weight
// changes; and the passive ore props, which always go back.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/props/liquids/Acid.h"
#include "game/props/liquids/Goldmine_After.h"
#include "game/props/liquids/Goldmine_Before.h"
#include "tests/game/KitchenFixture.h"

namespace tare {
namespace {

using test::ExpectBackAtRest;
using test::ExpectBusy;
using test::ExpectSameRotation;
using test::ExpectVec;

const Vec3 kDragged{6.5f, 6.f, 10.5f};
const Vec3 kOverOre{9.f, 6.5f, 10.f};

// The bottle with its hidden stream, the ore, the treated ore hidden in its
// place, and the two effects beside the ore.
struct AcidScene : test::KitchenScene {
  Acid* acid = nullptr;
  Goldmine_Before* ore = nullptr;
  Goldmine_After* treated = nullptr;
  Object* overOre = nullptr;
  WaterFlow* flow = nullptr;
  ParticleEffect* compound = nullptr;
  ParticleEffect* steam = nullptr;

  AcidScene() {
    acid = &AddProp<Acid>("Acid", Vec3(6.f, 5.f, 10.f), 120);
    Object& stream = world.CreateObject("acidFlow", &acid->object());
    stream.Add<MeshRenderer>();
    flow = &stream.Add<WaterFlow>();
    flow->height = 2.f;
    stream.SetActive(false);
    acid->acidFlow = flow;
    overOre = &Marker("target_GoldmineBefore", kOverOre, Vec3(0.f, 0.f, 100.f));
    acid->target_GoldmineBefore = overOre;

    ore = &AddProp<Goldmine_Before>(DataManager::name_GoldmineBefore, Vec3(9.f, 5.f, 10.f), 300);
    treated = &AddProp<Goldmine_After>(DataManager::name_GoldmineAfter, Vec3(9.f, 5.f, 10.f), 180);
    treated->object().SetActive(false);
    acid->goldmine_Before = &ore->object();
    acid->goldmine_After = &treated->object();
    compound = &Effect("effect_Compound");
    steam = &Effect("effect_Steam");
    acid->effect_Compound = compound;
    acid->effect_Steam = steam;

    test::Step(world);  // rest poses, cue sources
  }

  void Drag(Prop& p, Object& onto) {
    p.object().transform().SetPosition(kDragged);
    Contact(p, onto);
  }
};

class AcidTest : public ::testing::Test {};

// 0.5 s to the pose over the ore; then the stream, the cue, a pulse, the
// fumes and the ore shrinking to 0.95 by 1.5 s; at 1.6 s the burst and the
// swap to the treated ore, and the bottle goes back. No weight changes.
TEST_F(AcidTest, AcidSwapsTheOreForTheTreatedOreAfterOnePointSixSeconds) {
  AcidScene s;
  s.Drag(*s.acid, s.ore->object());
  ExpectBusy(*s.acid);
  EXPECT_EQ(s.player->prop.get(), nullptr);

  s.StepTo(25);
  ExpectVec(s.acid->object().transform().position(), (kDragged + kOverOre) / 2.f);
  s.StepTo(49);
  EXPECT_FALSE(s.flow->object().activeSelf());
  EXPECT_FALSE(s.steam->playing);
  EXPECT_EQ(s.pulses(), 0);
  s.StepTo(50);
  ExpectVec(s.acid->object().transform().position(), kOverOre);
  ExpectSameRotation(s.acid->object().transform().rotation(), s.overOre->transform().rotation());
  EXPECT_TRUE(s.flow->object().activeSelf());
  EXPECT_TRUE(s.Playing(DataManager::audio_Acid));
  EXPECT_EQ(s.pulses(), 1);
  EXPECT_TRUE(s.steam->playing);

  s.StepTo(100);
  ExpectVec(s.ore->object().transform().localScale(), Vec3(0.975f), 1e-4f);
  s.StepTo(150);
  ExpectVec(s.ore->object().transform().localScale(), Vec3(0.95f), 1e-6f);

  s.StepTo(159);
  ExpectBusy(*s.acid);
  EXPECT_TRUE(s.ore->object().activeSelf());
  EXPECT_FALSE(s.treated->object().activeSelf());
  EXPECT_EQ(s.compound->plays, 0);
  s.StepTo(160);
  EXPECT_EQ(s.compound->plays, 1);
  EXPECT_FALSE(s.steam->playing);
  EXPECT_TRUE(s.Played(DataManager::audio_Compound));
  EXPECT_FALSE(s.flow->object().activeSelf());
  EXPECT_FALSE(s.Playing(DataManager::audio_Acid));
  EXPECT_FALSE(s.ore->object().activeSelf());
  EXPECT_TRUE(s.treated->object().activeSelf());
  ExpectVec(s.ore->object().transform().localScale(), Vec3(0.95f), 1e-6f);
  ExpectBackAtRest(*s.acid);
  EXPECT_EQ(s.acid->weight, 120);
  EXPECT_EQ(s.ore->weight, 300);
  EXPECT_EQ(s.treated->weight, 180);
}

// The bottle goes back from anything but the ore (the treated ore included),
// and from the ore when its content is incomplete; the ore props go back
// from everything.
TEST_F(AcidTest, UnknownPartnerOrMissingContentPutsThePropBack) {
  enum class Held { Acid, Ore, Treated };
  struct Case {
    const char* label;
    Held held;
    const char* partner;
    std::function<void(AcidScene&)> breakContent;
    const char* logged;  // empty: no error expected
  };
  const Case cases[] = {
      {"acid on the treated ore", Held::Acid, DataManager::name_GoldmineAfter, nullptr, ""},
      {"acid on a glass", Held::Acid, DataManager::name_Water, nullptr, ""},
      {"ore on the acid", Held::Ore, "Acid", nullptr, ""},
      {"ore on the flamethrower", Held::Ore, DataManager::name_Flamethrower, nullptr, ""},
      {"treated ore on the flamethrower", Held::Treated, DataManager::name_Flamethrower, nullptr, ""},
      {"acid without its stream", Held::Acid, DataManager::name_GoldmineBefore,
       [](AcidScene& s) { s.acid->acidFlow = nullptr; }, "acidFlow"},
      {"acid without the treated ore", Held::Acid, DataManager::name_GoldmineBefore,
       [](AcidScene& s) { s.acid->goldmine_After = {}; }, "goldmine_After"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AcidScene s;
    if (c.breakContent) c.breakContent(s);
    Prop& held = c.held == Held::Acid  ? static_cast<Prop&>(*s.acid)
                 : c.held == Held::Ore ? static_cast<Prop&>(*s.ore)
                                       : static_cast<Prop&>(*s.treated);
    if (c.held == Held::Treated) s.treated->object().SetActive(true);
    Object& partner = s.world.CreateObject(c.partner);
    partner.tag = DataManager::tag_Prop;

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
    EXPECT_TRUE(s.ore->object().activeSelf());
    ExpectVec(s.ore->object().transform().localScale(), Vec3(1.f), 1e-6f);
    EXPECT_FALSE(s.flow->object().activeSelf());
    EXPECT_EQ(s.pulses(), 0);
    EXPECT_TRUE(s.recording().Played().empty());
  }
}

}  // namespace
}  // namespace tare
