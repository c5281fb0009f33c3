// The languages: plural forms, the system's preferences, the English table
// that holds the texts the game always showed, and a language chosen in the
// settings panel showing on every bound label and weight badge.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "engine/storage/Storage.h"
#include "game/Game.h"
#include "game/ui/Language.h"
#include "tests/support/ScratchDir.h"

namespace tare {
namespace {

using nlohmann::json;

// PluralCategory gets a rule's name and a count and answers with the form's name. "one-upto-1"
// parts from "one-other" at 0, which it calls "one". In the Polish and Russian rules the last
// digits decide: 22 is "few" and so is 24, yet 12 and 112 are "many" because the teens are an
// exception. The two differ at 21, "many" in Polish but "one" in Russian, so neither rule can
// stand in for the other.
TEST(PluralForms, FollowEachLanguagesRule) {
  struct Case {
    const char* rule;
    long long n;
    const char* form;
  };
  const Case cases[] = {
      {"one-other", 0, "other"},      {"one-other", 1, "one"},          {"one-other", 2, "other"},
      {"one-upto-1", 0, "one"},       {"one-upto-1", 1, "one"},         {"one-upto-1", 2, "other"},
      {"one-few-many-pl", 1, "one"},  {"one-few-many-pl", 2, "few"},    {"one-few-many-pl", 4, "few"},
      {"one-few-many-pl", 5, "many"}, {"one-few-many-pl", 12, "many"},  {"one-few-many-pl", 21, "many"},
      {"one-few-many-pl", 22, "few"}, {"one-few-many-pl", 112, "many"}, {"one-few-many-ru", 1, "one"},
      {"one-few-many-ru", 3, "few"},  {"one-few-many-ru", 11, "many"},  {"one-few-many-ru", 21, "one"},
      {"one-few-many-ru", 24, "few"}, {"one-few-many-ru", 111, "many"}, {"one-few-many-ru", 0, "many"},
  };
  for (const Case& c : cases) EXPECT_EQ(PluralCategory(c.rule, c.n), c.form) << c.rule << " " << c.n;
}

// Match walks the preferences in order and returns the code of a shipped table, or an empty string
// when none fits. Encoding, modifier, letter case and "_" against "-" do not count. A region that
// is not shipped falls back to the same language: "de_AT.UTF-8@euro" gives "de", and "pt-PT" gives
// "pt-BR". "C" and "POSIX" name no language, so the search moves on to the next entry.
TEST(LanguageChoice, MatchesTheSystemsNamesToTheShippedTables) {
  const std::vector<std::string> shipped{"en", "de", "fr", "pt-BR", "ru"};
  struct Case {
    std::vector<std::string> preferred;
    const char* code;
  };
  const Case cases[] = {
      {{"pt_BR.UTF-8"}, "pt-BR"},
      {{"pt-PT"}, "pt-BR"},
      {{"de_AT.UTF-8@euro"}, "de"},
      {{"EN_gb"}, "en"},
      {{"C.UTF-8", "fr"}, "fr"},
      {{"zh_CN", "ja", "ru-RU"}, "ru"},
      {{"POSIX"}, ""},
      {{"it_IT.UTF-8"}, ""},
      {{""}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Language::Match(c.preferred, shipped), c.code) << ::testing::PrintToString(c.preferred);
}

TEST(LanguageChoice, ReadsTheDesktopsVariablesInTheirOrder) {
  struct Case {
    const char *language, *all, *messages, *lang;
    std::vector<std::string> expected;
  };
  // LC_ALL wins over LC_MESSAGES, and that over LANG; just the winner is listed. The LANGUAGE list
  // goes in front of it, but counts only when one of the three names a locale: "fr" alone gives an
  // empty list.
  const Case cases[] = {
      {"fr:de", nullptr, nullptr, "it_IT.UTF-8", {"fr", "de", "it_IT.UTF-8"}},
      {nullptr, nullptr, "pl_PL.UTF-8", "it_IT.UTF-8", {"pl_PL.UTF-8"}},
      {nullptr, "tr_TR.UTF-8", "pl_PL.UTF-8", "it_IT.UTF-8", {"tr_TR.UTF-8"}},
      // The plain C locale turns the LANGUAGE list off, as it does for every program.
      {"fr", "C", nullptr, nullptr, {"C"}},
      {"fr", nullptr, nullptr, nullptr, {}},
  };
  // A nullptr unsets the variable instead of setting it to "", so nothing from the row before, or
  // from the machine running the test, leaks into a case.
  auto put = [](const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); };
  for (const Case& c : cases) {
    put("LANGUAGE", c.language);
    put("LC_ALL", c.all);
    put("LC_MESSAGES", c.messages);
    put("LANG", c.lang);
    EXPECT_EQ(SystemLanguages(), c.expected) << (c.language ? c.language : "-");
  }
  // The environment belongs to the whole process, so a value left here would reach later tests
  // that boot without a language.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
}

// The Parts' texts are the English table's: these are the texts the game
// showed before it had tables.
TEST(EnglishTable, HoldsTheGamesTexts) {
  std::vector<std::string> errors;
  StringTable en;
  ASSERT_TRUE(LoadStringTable(std::string(TARE_SOURCE_DIR) + "/content/strings/en.json", "strings/en.json",
                              &en, &errors))
      << ::testing::PrintToString(errors);
  EXPECT_EQ(en.Format("level", {{"n", "1"}}), "LEVEL  1");
  EXPECT_EQ(en.Format("grams", {{"n", "250"}}), "250G");
  EXPECT_EQ(en.Format("total", {{"total", "90"}, {"target", "100"}}), "90 / 100");
  EXPECT_EQ(en.Format("total_over", {{"total", "120"}, {"target", "100"}, {"over", "20"}}),
            "120 / 100   +20 over");
  // The last argument picks the plural form; the "n" in the list is only the text put in its
  // place. With 1 the form is "1 move", with 3 it is "3 moves", whatever "fewest" says.
  EXPECT_EQ(en.Format("moves", {{"n", "1"}, {"fewest", "1"}}, 1), "1 move  \xC2\xB7  fewest 1");
  EXPECT_EQ(en.Format("moves", {{"n", "3"}, {"fewest", "2"}}, 3), "3 moves  \xC2\xB7  fewest 2");
  EXPECT_EQ(en.Format("no_win"), "NO WIN FROM HERE");
  // A key the table lacks comes back as itself.
  EXPECT_EQ(en.Format("no_such_key"), "no_such_key");
}

// Runs the whole game without a window and talks to it in the driver's text commands. The data
// folder lasts for one test, not one Boot, so a second Boot finds the progress the first one
// saved. scratch_ must stay declared before data_, which is initialised from it.
class LanguageGame : public ::testing::Test {
 protected:
  void Boot(const std::string& language) {
    LaunchOptions o;
    o.headless = o.driver = o.mute = o.noGl = true;
    o.contentDir = std::string(TARE_SOURCE_DIR) + "/content";
    o.dataDir = data_;
    o.language = language;
    app_ = std::make_unique<App>(o, MakeGameHooks());
    ASSERT_TRUE(app_->Boot());
    driver_ = std::make_unique<Driver>(*app_);
  }
  void TearDown() override {
    // The driver is built on the App, so it goes first.
    driver_.reset();
    app_.reset();
  }
  // An answer without "ok" counts as a failure, but is still returned so that the test can go on.
  json Send(const std::string& line) {
    const json answer = json::parse(driver_->Handle(line));
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }
  std::string TextOf(const std::string& name) { return Send("inspect " + name).value("text", ""); }

  const test::ScratchDir scratch_{"language"};
  const std::string data_ = scratch_.path();
  std::unique_ptr<App> app_;
  std::unique_ptr<Driver> driver_;
};

TEST_F(LanguageGame, TheSettingsButtonShowsTheNextLanguageEverywhere) {
  Boot("");
  Send("wait 3.1");
  EXPECT_EQ(TextOf("StartPanel/text_Level"), "LEVEL  1");
  Send("tap StartPanel/btn_Setting");
  Send("wait 0.5");
  EXPECT_EQ(TextOf("SettingPanel/btn_Language/text_Language"), "ENGLISH");
  Send("tap SettingPanel/btn_Language");
  EXPECT_EQ(TextOf("SettingPanel/btn_Language/text_Language"), "DEUTSCH");
  EXPECT_EQ(TextOf("SettingPanel/Title"), "EINSTELLUNGEN");
  EXPECT_EQ(app_->world().progress().GetText("language"), "de");
  Send("tap SettingPanel/btn_Back");
  Send("wait 0.5");
  EXPECT_EQ(TextOf("StartPanel/btn_ClickStart/Label"), "START");
  Send("tap StartPanel/btn_ClickStart");
  Send("wait 1.5");
  EXPECT_EQ(TextOf("MainPanel/TargetBadge/TargetLabel"), "ZIEL");
  // The choice is the game's own progress: the next start speaks it, and
  // the settings keep the level alone.
  driver_.reset();
  // Boot assigns with make_unique, which builds the new App before the old one is freed; without
  // this reset two games would share the data folder.
  app_.reset();
  Boot("");
  Send("wait 3.1");
  EXPECT_EQ(Language::Instance(app_->world())->code(), "de");
  const json state = Send("state");
  EXPECT_EQ(state["progress"]["language"], "de");
  // A language key written to the prefs would fail here.
  for (const auto& [key, value] : state["prefs"].items()) EXPECT_TRUE(key == "Map" || key == "Level") << key;
}

// Texts the game formatted (the level number, the weights) are shown anew in
// the chosen language at once, without the game setting them again.
TEST_F(LanguageGame, AChoiceShowsFormattedTextsAnewAtOnce) {
  Boot("");
  Send("wait 3.1");
  const json state = Send("state");
  // Stops the test before props[0], since indexing past the end of a const json array is
  // undefined.
  ASSERT_FALSE(state["props"].empty());
  const std::string badge = state["props"][0]["path"].get<std::string>() + "/CanvasWeight/text_Weight";
  const std::string grams = std::to_string(state["props"][0]["weight"].get<int>());
  EXPECT_EQ(TextOf(badge), grams + "G");
  Language::Instance(app_->world())->Choose("ru");
  EXPECT_EQ(TextOf("StartPanel/text_Level"), "УРОВЕНЬ  1");
  EXPECT_EQ(TextOf(badge), grams + "\xD0\x93");  // Г
  // Going back to English shows that the key and its values are kept, not just the last text.
  Language::Instance(app_->world())->Choose("en");
  EXPECT_EQ(TextOf("StartPanel/text_Level"), "LEVEL  1");
}

// Here the language comes from the launch options, with nothing chosen in the panel or saved
// before.
TEST_F(LanguageGame, ALaunchLanguageReachesLabelsAndBadges) {
  Boot("ru");
  Send("wait 3.1");
  EXPECT_EQ(TextOf("StartPanel/text_Level"), "УРОВЕНЬ  1");
  const json state = Send("state");
  ASSERT_FALSE(state["props"].empty());
  const std::string badge = state["props"][0]["path"].get<std::string>() + "/CanvasWeight/text_Weight";
  EXPECT_EQ(TextOf(badge), std::to_string(state["props"][0]["weight"].get<int>()) + "\xD0\x93");  // Г
}

}  // namespace
}  // namespace tare
