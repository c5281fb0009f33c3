// The props' dispatch tables: what each class answers and of what kind, and
// which objects of a scene a held prop could start an interaction with.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "game/props/liquids/CocoHalf.h"
#include "tests/game/PlayFixture.h"

namespace tare {
namespace {

using K = InteractionKind;
using Entries = std::vector<std::pair<std::string, K>>;

struct ClassCase {
  const char* className;
  Entries entries;  // empty: a passive class (it pauses and snaps back)
};

// The one reference list of who answers whom: the dispatch of every prop
// class, and the kind the player learns it as.
const ClassCase kClasses[] = {
    {"Acid", {{"Goldmine_Before", K::Dissolve}}},
    {"Axe", {{"Wood_Entirety", K::Chop}}},
    {"CocoHalf", {{"CocoHalf", K::Pour}, {"Glass_CoconutJuice", K::Pour}}},
    {"Files", {{"Plank", K::File}}},
    {"Flamethrower",
     {{"Candle", K::Melt},
      {"GoldDust", K::Melt},
      {"Goldmine_After", K::Melt},
      {"Wood_Entirety", K::Char},
      {"WoodHalf", K::Char},
      {"IceSurface", K::Melt},
      {"Sponge", K::Dry}}},
    {"FruitKnife", {{"KnifeStone", K::Grind}, {"Wood_Entirety", K::Fit}}},
    {"Ice", {{"AlcoholBurner", K::Melt}}},
    {"IceCream", {{"AlcoholBurner", K::Melt}}},
    {"Iron", {{"KnifeStone", K::Grind}}},
    {"IronPan", {{"AlcoholBurner", K::Boil}}},
    {"Knife", {{"Coco", K::Cut}, {"Watermelon", K::Cut}, {"WatermelonHalf", K::Cut}}},
    {"RedWine", {{"RedWineGlass", K::Pour}}},
    {"SaltBag", {{"SaltPile", K::Salt}, {"IronPan", K::Salt}}},
    {"Sponge",
     {{"Water", K::Squeeze}, {"ElectricFan", K::Dry}, {"AlcoholBurner", K::Dry}, {"Waterlogging", K::Soak}}},
    {"Stick", {{"Wood", K::Drill}}},
    {"Water",
     {{"AlcoholBurner", K::Boil},
      {"Sponge", K::Soak},
      {"CocoHalf", K::Pour},
      {"Water_Mid", K::Pour},
      {"Water_Small", K::Pour},
      {"ConcreteGrey", K::Pour}}},
    {"WaterMid", {{"Water", K::Pour}, {"Water_Small", K::Pour}, {"AlcoholBurner", K::Boil}}},
    {"WaterSmall", {{"Water", K::Pour}, {"Water_Mid", K::Pour}}},
    {"Wood_Entirety", {{"FruitKnife", K::Fit}}},
    {"BaseballBat", {}},
    {"Candle", {}},
    {"Coco", {}},
    {"ConcreteBlock", {}},
    {"Fruits", {}},
    {"GoldIngot", {}},
    {"Goldmine_After", {}},
    {"Goldmine_Before", {}},
    {"KnifeStone", {}},
    {"Plank", {}},
    {"RedWineGlass", {}},
    {"Watermelon", {}},
    {"WatermelonHalf", {}},
    {"WatermelonQuarter", {}},
    {"Wood", {}},
    {"Wood_Half", {}},
    {"Prop", {}},
};

std::unique_ptr<Component> Create(const char* className) {
  ComponentRegistry registry;
  RegisterGameComponents(registry);
  return registry.Create(className);
}

TEST(DispatchTables, EveryClassAnswersItsPartnersWithTheirKinds) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.className);
    const std::unique_ptr<Component> made = Create(c.className);
    const Prop* prop = dynamic_cast<const Prop*>(made.get());
    ASSERT_NE(prop, nullptr);
    Entries actual;
    for (const Interaction& entry : prop->Interactions()) {
      actual.emplace_back(entry.partner, entry.kind);
      EXPECT_TRUE(entry.start) << entry.partner;
    }
    EXPECT_EQ(actual, c.entries);
    std::vector<std::string> names;
    for (const auto& [name, kind] : c.entries) names.push_back(name);
    EXPECT_EQ(prop->PartnerNames(), names);
    for (const auto& [name, kind] : c.entries) {
      ASSERT_NE(prop->InteractionWith(name), nullptr) << name;
      EXPECT_EQ(prop->InteractionWith(name)->kind, kind) << name;
    }
    EXPECT_EQ(prop->InteractionWith("Book"), nullptr);
  }
}

TEST(DispatchTables, KindNamesReadBack) {
  for (int i = 0; i < kInteractionKinds; ++i) {
    const K kind = static_cast<K>(i);
    K back = K::Fit;
    ASSERT_TRUE(InteractionKindFromName(InteractionKindName(kind), &back)) << i;
    EXPECT_EQ(back, kind);
  }
  K unused;
  EXPECT_FALSE(InteractionKindFromName("scale", &unused));
  EXPECT_STREQ(InteractionKindName(K::Drill), "drill");
}

class DispatchScene : public ::testing::Test {};

// Only objects a contact could reach count: active, tagged, with an enabled
// collider, named in the table, and not the prop itself (a coconut half pours
// into the other half, never into itself).
TEST_F(DispatchScene, PartnersPresentAreTheTouchableObjectsTheTableNames) {
  test::PlayScene s;
  CocoHalf& held = s.AddProp<CocoHalf>("CocoHalf", Vec3(7.f, 5.f, 12.f), 30);
  Prop& other = s.AddProp("CocoHalf", Vec3(8.f, 5.f, 12.f), 20);
  Prop& glass = s.AddProp("Glass_CoconutJuice", Vec3(9.f, 5.f, 12.f), 20);
  s.AddProp("Book", Vec3(11.f, 5.f, 12.f), 20);
  Prop& hidden = s.AddProp("Glass_CoconutJuice", Vec3(12.f, 5.f, 12.f), 20);
  hidden.object().SetActive(false);
  Prop& untagged = s.AddProp("Glass_CoconutJuice", Vec3(13.f, 5.f, 12.f), 20);
  untagged.object().tag = "Untagged";
  Prop& noCollider = s.AddProp("Glass_CoconutJuice", Vec3(14.f, 5.f, 12.f), 20);
  noCollider.object().Get<BoxCollider>()->SetEnabled(false);
  test::Step(s.world);

  const std::vector<Object*> expected = {&other.object(), &glass.object()};
  EXPECT_EQ(held.PartnersPresent(), expected);
  // A passive prop has no partners, whatever lies about.
  EXPECT_TRUE(other.PartnersPresent().empty());
}

}  // namespace
}  // namespace tare
