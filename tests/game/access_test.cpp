// Playing without dragging: moves made by taps, by the keyboard and by the
// screen reader's items are played to the drag input as drags, so every level
// answers them as it answers its recorded drags; the options are kept in the
// progress store and cost nothing while off.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "game/access/AccessOptions.h"
#include "game/core/MapManager.h"
#include "tests/support/GameSession.h"

namespace tare {
namespace {

using nlohmann::json;
using test::Session;
using test::SessionOptions;

std::filesystem::path AccessTemp(const std::string& what) {
  return std::filesystem::temp_directory_path() / ("tare_access_" + what + "_" + std::to_string(::getpid()));
}

enum class Hand { Drag, Taps, Keys };

const char* HandName(Hand hand) {
  return hand == Hand::Drag ? "drag" : hand == Hand::Taps ? "taps" : "keys";
}

// One player's session: the game on the shipped content, played through the
// driver by drags, by taps (with the option on) or by keys alone.
class Player {
 public:
  Player(Hand hand, const std::string& dir) : hand_(hand), dir_(dir) {
    SessionOptions options;
    options.presentation = false;
    options.level = "level00.json";
    session_ = std::make_unique<Session>(dir, options);
    if (hand == Hand::Taps) AccessOptions::Of(session_->world()).Set(AccessOption::TapToMove, true);
    session_->Send("wait 3.1");
    session_->Send("tap StartPanel/btn_ClickStart");
    session_->Send("wait 1.5");
  }
  ~Player() {
    session_.reset();
    std::filesystem::remove_all(dir_);
  }

  Session& session() { return *session_; }
  World& world() { return session_->world(); }

  // The level template `index`, set up afresh and released for play.
  void Open(size_t index) {
    world().settings().SetInt("Map", int(index));
    const json before = session_->Send("state");
    if (before["panel"] == "OverPanel")
      session_->Send(before["views"]["win"] == true ? "tap OverPanel/btn_Replays1"
                                                    : "tap OverPanel/btn_Replays0");
    else
      session_->Send("tap MainPanel/btn_Replay");
    session_->Send("wait 0.6");
    if (session_->Send("state")["state"] != "Start") session_->Send("tap MainPanel/btn_ClickStart");
    session_->Send("step 2");
  }

  // One recorded move, [FROM, TO] as `drag` takes them, then until it settles.
  void Move(const json& move) {
    if (move.size() > 2) session_->Send("wait " + move[2].dump());
    const std::string from = move[0], to = move[1];
    switch (hand_) {
      case Hand::Drag:
        session_->Send("drag " + from + " " + to);
        EXPECT_FALSE(world().input().filtered()) << "no filter while the options are off";
        break;
      case Hand::Taps:
        session_->Send("tap " + from);
        session_->Send("step 1");
        session_->Send("tap " + (from == to ? from : to));
        break;
      case Hand::Keys:
        Press(PathOf(from));
        Press(PathOf(to == "scale" ? "ElectronicScale" : to));
        break;
    }
    Settle();
  }

  // What the move left, as the driver tells it, without the clock.
  json Left() {
    json s = session_->Send("state");
    for (const char* key : {"frame", "time", "audio", "music", "camera", "hint"}) s.erase(key);
    s["progress"].erase(AccessOptions::Key(AccessOption::TapToMove));
    return s;
  }

 private:
  std::string PathOf(const std::string& name) { return session_->Send("inspect " + name)["path"]; }

  // Tab to the item, then Enter on it.
  void Press(const std::string& path) {
    for (int i = 0; i < 64; ++i) {
      if (session_->Send("access")["focus"] == path) break;
      Key("Tab");
    }
    ASSERT_EQ(session_->Send("access")["focus"], path) << session_->Send("access").dump();
    Key("Enter");
  }

  void Key(const std::string& key) {
    session_->Send("key " + key + " down");
    session_->Send("step 1");
    session_->Send("key " + key + " up");
    session_->Send("step 1");
  }

  // Until no interaction runs and nothing is in hand or on its way (at most 15 s).
  void Settle() {
    for (int i = 0; i < 150; ++i) {
      const json s = session_->Send("state");
      bool moving = s["state"] == "Pause" || !s["held"].is_null();
      for (const json& p : s["props"]) moving = moving || (p["active"] == true && p["isCanMove"] == false);
      if (!moving) break;
      session_->Send("wait 0.1");
    }
    session_->Send("wait 1");
  }

  Hand hand_;
  std::string dir_;
  std::unique_ptr<Session> session_;
};

// The property: every level's recorded solution, made by drags, by taps and
// by keys, leaves the same game after every move, and wins.
TEST(MovesWithoutDragging, AnswerAsDragsOnEveryLevel) {
  Player drag(Hand::Drag, AccessTemp("drag").string());
  Player taps(Hand::Taps, AccessTemp("taps").string());
  Player keys(Hand::Keys, AccessTemp("keys").string());
  const size_t count = MapManager::Instance(drag.world())->maps.size();
  ASSERT_GT(count, 0u);
  for (size_t index = 0; index < count; ++index) {
    for (Player* p : {&drag, &taps, &keys}) p->Open(index);
    const json solution = drag.session().Send("state")["level"]["solution"];
    SCOPED_TRACE("level template " + std::to_string(index));
    for (size_t m = 0; m < solution.size(); ++m) {
      for (Player* p : {&drag, &taps, &keys}) p->Move(solution[m]);
      const json want = drag.Left();
      EXPECT_EQ(taps.Left(), want) << "move " << m << " " << solution[m].dump() << " by "
                                   << HandName(Hand::Taps);
      EXPECT_EQ(keys.Left(), want) << "move " << m << " " << solution[m].dump() << " by "
                                   << HandName(Hand::Keys);
    }
    EXPECT_EQ(drag.Left()["views"]["win"], true);
  }
}

// Every button a keyboard or a screen reader reaches on the game's panels has
// a spoken name from the tables: a new panel whose buttons lack one reads out
// its objects' names ("btn back") and fails here.
TEST(AccessTree, NamesEveryButtonOnEveryPanel) {
  const auto dir = AccessTemp("names");
  {
    SessionOptions options;
    options.presentation = false;
    options.level = "level00.json";
    Session session(dir.string(), options);
    const std::vector<std::vector<std::string>> visits = {
        {"wait 3.1"},
        {"tap StartPanel/btn_Setting", "wait 0.6"},
        {"tap SettingPanel/btn_Access", "wait 0.6"},
        {"tap AccessPanel/btn_Back", "wait 0.6", "tap SettingPanel/btn_Back", "wait 0.6",
         "tap StartPanel/btn_Chapters", "wait 0.6"},
        {"tap ChapterPanel/btn_Back", "wait 0.6", "tap StartPanel/btn_Editor", "wait 1.5"},
        {"tap EditorPanel/btn_Back", "wait 1.5", "tap StartPanel/btn_Daily", "wait 1.5"},
        {"tap DailyPanel/btn_Back", "wait 1.5", "tap StartPanel/btn_ClickStart", "wait 1.5"},
        {"drag Apple scale", "wait 4"},
    };
    for (const auto& visit : visits) {
      for (const std::string& line : visit) session.Send(line);
      const json access = session.Send("access");
      SCOPED_TRACE(session.Send("state")["panel"].dump());
      ASSERT_FALSE(access["items"].empty());
      for (const json& item : access["items"]) {
        const std::string name = item["name"];
        EXPECT_FALSE(name.empty()) << item.dump();
        EXPECT_EQ(name.find("btn"), std::string::npos) << item.dump();
      }
    }
  }
  std::filesystem::remove_all(dir);
}

// With reduced motion the camera never leans in on an interaction, never
// zooms at the win and the confetti is not drawn; without it, it does all
// three (so the watch below can see them). The level answers alike.
TEST(ReducedMotion, KeepsTheCameraStillAndTheConfettiAway) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    const auto dir = AccessTemp(reduced ? "still" : "moving");
    {
      Session session(dir.string(), SessionOptions{});
      World& world = session.world();
      AccessOptions::Of(world).Set(AccessOption::ReducedMotion, reduced);
      session.Send("wait 3.1");
      session.Send("tap StartPanel/btn_ClickStart");
      session.Send("wait 1.5");
      Object* camera = world.Find("Main Camera");
      Object* confetti = world.Find("effect_Win");
      ASSERT_TRUE(camera && confetti);
      float drawnAway = 0.f;  // the camera's largest drawn offset
      const auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
          session.Send("step 1");
          if (const Presentation* p = camera->Get<Presentation>())
            drawnAway = std::max(drawnAway, glm::length(p->offset));
        }
      };
      const json solution = session.Send("state")["level"]["solution"];
      for (const json& move : solution) {
        if (move.size() > 2) watch(int(move[2].get<double>() * 100));
        session.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
        watch(400);
      }
      const json s = session.Send("state");
      ASSERT_EQ(s["views"]["win"], true) << s.dump();
      const Presentation* look = confetti->Get<Presentation>();
      if (reduced) {
        EXPECT_LT(drawnAway, 1e-5f);
        EXPECT_TRUE(look && look->alpha == 0.f);
      } else {
        EXPECT_GT(drawnAway, 0.05f);
        EXPECT_TRUE(!look || look->alpha == 1.f);
      }
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace tare
