// The checker's string-table rules, on a copy of the shipped content with one
// fault put in a table at a time.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/CheckedContent.h"

namespace tare {
namespace {

using nlohmann::json;

class StringRulesTest : public test::CheckedContent {
 protected:
  std::vector<std::string> Check() const {
    CheckOptions options;
    options.searchOnly = true;  // no search, no framing: only the rules that read the tables matter here
    options.framedOnly = true;
    return RunChecker(options);
  }
};

TEST_F(StringRulesTest, EachFaultOfATableIsReportedAtItsKey) {
  struct Case {
    const char* file;
    std::function<void(json&)> fault;
    const char* expected;
  };
  const Case cases[] = {
      {"strings/de.json", [](json& t) { t["strings"].erase("next"); },
       "strings/de.json:/strings/next: missing; expected the text of en.json's 'next'"},
      {"strings/de.json", [](json& t) { t["strings"]["bonus"] = "BONUS"; },
       "strings/de.json:/strings/bonus: not a key of en.json"},
      {"strings/fr.json", [](json& t) { t["strings"]["level"] = "NIVEAU"; },
       "strings/fr.json:/strings/level: 'NIVEAU' has other placeholders"},
      {"strings/ru.json", [](json& t) { t["strings"]["moves"].erase("few"); },
       "strings/ru.json:/strings/moves/few: missing; expected the text for the plural form 'few'"},
      {"strings/pl.json", [](json& t) { t["plural"] = "one-other-few"; },
       "strings/pl.json:/plural: expected"},
      {"strings/it.json", [](json& t) { t["strings"]["settings"] = "IMPOSTAZIONI DEL GIOCO"; },
       "strings/it.json:/strings/settings: 'IMPOSTAZIONI DEL GIOCO' overflows UI/SettingPanel/Title"},
      // The hint card's box is narrower than the screen's: measured in its own box.
      {"strings/es.json", [](json& t) { t["strings"]["no_hint"] = "NO HAY NINGUNA PISTA CERCA"; },
       "overflows UI/MainPanel/HintView/Card/text_Hint"},
      // Plural forms are measured one by one.
      {"strings/tr.json",
       [](json& t) {
         t["strings"]["moves"]["other"] = "{n} hamle  ·  en az {fewest} hamle ile bitirilebilirdi";
       },
       "strings/tr.json:/strings/moves: '88 hamle"},
      {"strings/pt-BR.json", [](json& t) { t["strings"]["start"] = "开始"; },
       "strings/pt-BR.json:/: the UI font has no glyph for U+59CB, U+5F00"},
      {"strings/en.json", [](json& t) { t["strings"].erase("target"); },
       "strings/de.json:/strings/target: not a key of en.json"},
  };
  for (const Case& c : cases) {
    TearDown();  // a fresh copy of the content for each fault
    SetUp();
    Edit(c.file, c.fault);
    const std::vector<std::string> problems = Check();
    bool found = false;
    for (const std::string& p : problems) found = found || p.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << c.expected << "\n got:\n" << ::testing::PrintToString(problems);
  }
}

TEST_F(StringRulesTest, AKeyBoundToALabelMustBeEnglish) {
  Edit("scene.json", [](json& scene) {
    for (json& o : scene["objects"])
      if (o["name"] == "Language") o["components"][0]["labels"][0]["key"] = "loadnig";
  });
  const std::vector<std::string> problems = Check();
  bool found = false;
  for (const std::string& p : problems)
    found = found || p.find("'loadnig' is not a key of en.json") != std::string::npos;
  EXPECT_TRUE(found) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace tare
