// Stars for a won level: what counts as a move, the rating against the
// shortest solution, and the best kept per level.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/storage/Storage.h"
#include "game/Game.h"
#include "game/core/Stars.h"
#include "game/ui/Tutor.h"
#include "tests/game/PlayFixture.h"

namespace tare {
namespace {

using test::PlayScene;
using test::Step;

// Interacts with objects named "Partner" (and ends at once), with nothing else.
class PartnerProp : public Prop {
  TARE_COMPONENT(PartnerProp)

  const InteractionTable& Interactions() const override {
    static const InteractionTable table = {On<PartnerProp>("Partner", InteractionKind::Pour,
                                                           [](PartnerProp& p, Object&) {
                                                             p.EndInteraction();
                                                             return true;
                                                           })};
    return table;
  }

 protected:
  bool HandlesContacts() const override { return true; }
};

class StarsTest : public ::testing::Test {
 protected:
  // Press on `prop`, move the finger to `to` in one step, release there.
  void DragTo(PlayScene& s, Prop& prop, Vec3 to) {
    s.Press(s.ScreenOf(prop));
    Step(s.world);
    s.MoveTo(s.ScreenOf(to));
    Step(s.world);
    s.Release(s.ScreenOf(to));
    Step(s.world, 60);
  }
};

// One drag is at most one move: taking a prop off the scale, or ending in a
// contact with the scale or with a partner that interacts. Taps, drags let go
// over the table and bumps into props that do not interact are none.
TEST_F(StarsTest, AMoveIsADragThatChangesWhatIsOnTheScaleOrStartsAnInteraction) {
  PlayScene s;
  const Vec3 rest{7.f, 5.f, 12.f}, table{10.f, 5.f, 11.f};
  PartnerProp& held = s.AddProp<PartnerProp>("Held", rest, 10, 0);
  Prop& partner = s.AddProp("Partner", Vec3(13.f, 5.f, 12.f), 10, 1);
  Prop& stranger = s.AddProp("Stranger", Vec3(13.f, 5.f, 18.5f), 10, 1);
  Step(s.world);
  struct Move {
    const char* what;
    Vec3 to;
    int32_t moves;  // counted after it
  };
  const Move moves[] = {
      {"a tap", rest, 0},
      {"let go over the table", table, 0},
      {"onto a prop it does not act on", stranger.object().transform().position(), 0},
      {"onto its partner", partner.object().transform().position(), 1},
      {"onto the scale", test::kDropPoint, 2},
      {"off the scale onto its partner", partner.object().transform().position(), 3},
      {"onto the scale again", test::kDropPoint, 4},
      {"off the scale onto the table", table, 5},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    DragTo(s, held, m.to);
    EXPECT_EQ(s.player->moves(), m.moves);
  }
  EXPECT_FALSE(held.isOnScale);
  s.player->Init();  // a level set-up starts the count again
  EXPECT_EQ(s.player->moves(), 0);
}

TEST_F(StarsTest, ThreeForTheShortestTwoWithinTwoMoreOneOtherwise) {
  const struct {
    int32_t moves, shortest, stars;
  } cases[] = {{3, 3, 3}, {2, 3, 3}, {4, 3, 2}, {5, 3, 2}, {6, 3, 1}, {40, 1, 1}, {1, 1, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(stars::For(c.moves, c.shortest), c.stars) << c.moves << " moves, shortest " << c.shortest;
}

// The best per level template is kept: a worse win never lowers it, and each
// template has its own.
TEST_F(StarsTest, TheBestPerLevelIsKept) {
  Progress progress;
  EXPECT_EQ(stars::Best(progress, 4), 0);
  EXPECT_EQ(stars::Record(progress, 4, 2), 2);
  EXPECT_EQ(stars::Record(progress, 4, 1), 2);
  EXPECT_EQ(stars::Record(progress, 4, 3), 3);
  EXPECT_EQ(progress.GetInt("Stars4"), 3);
  EXPECT_EQ(stars::Best(progress, 5), 0);
  progress.SetInt("Stars5", 99);  // a hand-edited file cannot show more than three
  EXPECT_EQ(stars::Best(progress, 5), 3);
}

class StoredProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / "tare-progress-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The best stars of 80 levels and every mechanic taught.
  static std::map<std::string, int32_t> Played(Progress& progress) {
    StoreBatch batch(progress);
    for (int32_t level = 0; level < 80; ++level) stars::Record(progress, level, 1 + level % 3);
    for (const MechanicInfo& m : Mechanics()) progress.SetInt(std::string(Tutor::kTaughtPrefix) + m.name, 1);
    std::map<std::string, int32_t> out;
    const nlohmann::json all = progress.All();
    for (const auto& [key, value] : all.items()) out[key] = value;
    return out;
  }

  std::string dir_;
};

// A progress file crowded with keys that sort before every star and taught
// key still gives back all of them: the game's progress keys cover both
// families, whatever the number of levels.
TEST_F(StoredProgressTest, EveryStarAndTaughtKeySurvivesACrowdedFile) {
  const GameHooks hooks = MakeGameHooks();
  std::map<std::string, int32_t> played;
  {
    FileProgress progress(std::make_shared<DataFolder>(dir_), hooks.progressKeys);
    played = Played(progress);
  }
  ASSERT_EQ(played.size(), 80u + size_t(kMechanics));
  auto doc = nlohmann::json::parse(std::ifstream(dir_ + "/progress.json"));
  for (size_t i = 0; i < Progress::kMaxKeys; ++i) doc["A" + std::to_string(100000 + i)] = 1;
  std::ofstream(dir_ + "/progress.json", std::ios::trunc) << doc.dump();

  testing::internal::CaptureStderr();
  FileProgress progress(std::make_shared<DataFolder>(dir_), hooks.progressKeys);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("held " + std::to_string(played.size()) + " keys more than the bounds keep"),
            std::string::npos)
      << err;
  for (const auto& [key, value] : played) EXPECT_EQ(progress.GetInt(key), value) << key;
  EXPECT_EQ(progress.Keys().size(), Progress::kMaxKeys);
}

// The settings file of an earlier version held the stars and the kinds
// taught: at the first start they move to the progress store, and the
// settings keep the level index and the counter alone.
TEST_F(StoredProgressTest, AnEarlierVersionsSettingsMoveToTheProgressStore) {
  const GameHooks hooks = MakeGameHooks();
  std::map<std::string, int32_t> played;
  {
    auto folder = std::make_shared<DataFolder>(dir_);
    FileSettings old(folder);
    Progress memory;
    played = Played(memory);
    StoreBatch batch(old);
    for (const auto& [key, value] : played) old.SetInt(key, value);
    old.SetInt("Map", 7);
    old.SetInt("Level", 1000000);
  }
  {
    auto folder = std::make_shared<DataFolder>(dir_);
    FileSettings settings(folder, hooks.storedKeys);
    FileProgress progress(folder, hooks.progressKeys);
    EXPECT_EQ(MoveToProgress(settings, progress, hooks.storedKeys), played.size());
  }
  const auto settings = nlohmann::json::parse(std::ifstream(dir_ + "/settings.json"));
  EXPECT_EQ(settings, nlohmann::json::parse(R"({"Level":1000000,"Map":7})"));
  const auto progress = nlohmann::json::parse(std::ifstream(dir_ + "/progress.json"));
  EXPECT_EQ(progress.size(), played.size());
  for (const auto& [key, value] : played) EXPECT_EQ(progress.value(key, 0), value) << key;
}

}  // namespace
}  // namespace tare
