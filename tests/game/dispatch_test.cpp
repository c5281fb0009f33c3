// The props' dispatch tables: that each names props the content has, and
// which objects of a scene a held prop could start an interaction with.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/props/liquids/CocoHalf.h"
#include "tests/game/PlayFixture.h"

namespace tare {
namespace {

using K = InteractionKind;

// Every partner a prop class's table names is the name of an object the
// shipped content has, tagged "Prop" (in a prefab, a level or the scene): an
// entry nothing carries, a misspelt name, would never start its interaction.
// Names that objects take only in play (burnt wood, a melted ice sheet) count
// as the content's too when some object takes them.
TEST(DispatchTables, EveryPartnerATableNamesIsAPropOfTheContent) {
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  World world;
  const std::string dir = std::string(TARE_SOURCE_DIR) + "/content";
  ContentLoader loader(world, registry, dir);
  ASSERT_TRUE(loader.LoadScene("scene.json"));
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/prefabs"))
    loader.LoadTemplate("prefabs/" + entry.path().filename().string());
  std::set<std::string> props;
  std::function<void(Object&)> walk = [&](Object& o) {
    if (o.tag == DataManager::tag_Prop) props.insert(o.name);
    for (Object* c : o.children()) walk(*c);
  };
  for (Object* r : world.roots()) walk(*r);
  for (Object* r : world.templateRoots()) walk(*r);
  size_t entries = 0;
  for (const std::string& className : registry.Names()) {
    const std::unique_ptr<Component> made = registry.Create(className);
    const Prop* prop = dynamic_cast<const Prop*>(made.get());
    if (!prop) continue;
    for (const Interaction& entry : prop->Interactions()) {
      ++entries;
      EXPECT_TRUE(entry.start) << className << " -> " << entry.partner;
      EXPECT_TRUE(props.count(entry.partner)) << className << " answers '" << entry.partner
                                              << "', which no prop of the content is named";
    }
  }
  EXPECT_GT(entries, 40u);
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
