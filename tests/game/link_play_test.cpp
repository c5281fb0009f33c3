// A level's link opened with the game: a fair level is played as a mode of
// the game's own (kept on the received shelf, its best kept, "Map" and
// "Level" and the publishing SDK untouched, NEXT back to the menu); a
// damaged, hostile or unfair one is told on a card over the menu and never
// reaches play, and the menu answers as it would without it.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/platform/Services.h"
#include "engine/ui/UI.h"
#include "game/editor/LevelShelf.h"
#include "game/editor/LinkNotice.h"
#include "game/editor/Links.h"
#include "tests/support/GameSession.h"

namespace tare {
namespace {

using nlohmann::json;
using test::Session;
using test::SessionOptions;

// Pumpkin 300, bottle 200, bowl 150 and egg 40 on the front row; the target 390 (bottle, bowl, egg).
constexpr const char* kGoodLink = "https://tare.example.org/#LAQSGAxwArAIA6AcEBMgBAOgHBQiWAQDoBw4MKADoByU";

std::string LinkDir(const std::string& name) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tare_link_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

// As `--link` hands it over: the link waits for the menu.
SessionOptions WithLink(const std::string& link) {
  SessionOptions o;
  o.level = "level00.json";
  o.afterLoad = [link](World& w) { editor::Links::Of(w).Receive(link); };
  return o;
}

std::vector<std::string> Logged(Session& s, const std::string& event) {
  std::vector<std::string> out;
  for (const LoggedEvent& e : s.world().services().log().events())
    if (e.event == event) out.push_back(e.params.dump());
  return out;
}

TEST(LinkPlay, AFairLinkIsPlayedAsAModeOfItsOwn) {
  const std::string dir = LinkDir("good");
  {
    Session s(dir, WithLink(kGoodLink));
    ASSERT_TRUE(s.booted());
    s.Send("wait 3.5");
    json st = s.Send("state");
    ASSERT_EQ(st["mode"]["kind"], "link") << st.dump();
    const json prefs = st["prefs"];
    const size_t sdk = st["analytics"].size();
    s.Send("wait 2.5");
    st = s.Send("state");
    EXPECT_EQ(st["level"]["target"], 390);
    EXPECT_EQ(st["level"]["map"], -1);
    for (const json& move : st["level"]["solution"])
      s.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
    s.Send("wait 2");
    st = s.Send("state");
    EXPECT_TRUE(st["views"]["win"].get<bool>()) << st.dump();
    s.Send("tap btn_NextLevel");
    s.Send("wait 3");
    st = s.Send("state");
    EXPECT_TRUE(st["mode"].is_null());
    EXPECT_EQ(st["panel"], "StartPanel");
    EXPECT_EQ(st["prefs"], prefs) << "a link's level never touches Map or Level";
    EXPECT_EQ(st["analytics"].size(), sdk) << st["analytics"].dump();
    const std::string code = std::string(kGoodLink).substr(std::string(kGoodLink).find('#') + 1);
    EXPECT_EQ(st["progress"][editor::LevelShelf::kReceivedKey], json::array({code}));
    EXPECT_EQ(st["progress"]["levels/best/" + code], 3);
    EXPECT_EQ(Logged(s, "link opened").size(), 1u);
  }
  std::filesystem::remove_all(dir);
}

TEST(LinkPlay, AHostileLinkIsToldAndNeverPlayed) {
  struct Case {
    const char* what;
    std::string link;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"cut short", std::string(kGoodLink).substr(0, 50), "code"},
      {"not base64", "#L<script>alert(1)</script>", "code"},
      {"past every bound", "#L" + std::string(3000, 'Q'), "code"},
      {"no way to win (target 7)", "#LAQQHHACsAgDoBwQEyAEA6AcFCJYBAOgHDgwoAOgHmQ", "unsolvable"},
  };
  for (const Case& c : cases) {
    const std::string dir = LinkDir("hostile");
    {
      Session s(dir, WithLink(c.link));
      ASSERT_TRUE(s.booted());
      s.Send("wait 3.5");
      json st = s.Send("state");
      EXPECT_TRUE(st["mode"].is_null()) << c.what;
      EXPECT_EQ(st["panel"], "StartPanel") << c.what;
      LinkNotice* notice = s.world().FindAll<LinkNotice>().front();
      EXPECT_TRUE(notice->showing()) << c.what;
      EXPECT_FALSE(notice->text_Message->text.empty()) << c.what;
      const std::vector<std::string> refused = Logged(s, "link refused");
      ASSERT_EQ(refused.size(), 1u) << c.what;
      EXPECT_NE(refused[0].find(std::string("\"problem\":\"") + c.problem + "\""), std::string::npos)
          << c.what << ": " << refused[0];
      EXPECT_FALSE(st["progress"].contains(editor::LevelShelf::kReceivedKey)) << c.what;
      // The menu answers as ever: START plays the list's level.
      s.Send("tap StartPanel/btn_ClickStart");
      s.Send("wait 2.5");
      st = s.Send("state");
      EXPECT_EQ(st["level"]["map"], 0) << c.what;
      EXPECT_EQ(st["state"], "Start") << c.what;
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace tare
