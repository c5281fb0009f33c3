#pragma once
// The language the game speaks, and its string tables (game/ui/StringTable.h).
//
// The tables are read once the scene is loaded (LoadTables, from the game's
// start-up hook). The language is, in order: the one the launch asks for
// (`--lang`), the player's choice in the settings, the system's (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG on the desktop; navigator.languages in the
// browser; never headless, so tests and tools read the same texts on every
// machine), and English. Choosing a language sets every bound label anew.

#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/StringTable.h"

namespace tare {

class Language : public Singleton<Language> {
  TARE_COMPONENT(Language)
  std::string folder = "strings";  // the tables' folder in the content
  std::vector<LocalizedLabel> labels;

  void Declare(Fields& f) override;
  void OnCreate() override;
  // Reads every table of `contentDir`/folder; problems are logged.
  void LoadTables(const std::string& contentDir);
  // Picks the language by the rules above and shows it.
  void Start(const std::string& asked, bool followSystem);
  // Shows `code` (a shipped table) and keeps it as the player's choice.
  void Choose(const std::string& code);
  // The next shipped language after the current one, wrapping.
  std::string Next() const;

  const std::vector<StringTable>& tables() const { return _tables; }
  const StringTable& current() const;
  const std::string& code() const { return current().code; }

  // The text of `key` in the current language (English when the world has
  // no Language or no tables: fixtures and the solver's sandboxes).
  static std::string Format(World& world, const std::string& key, const TextArgs& args = {}, long long count = 1);
  // The shipped table that best matches a list of preferred languages
  // ("pt_BR.UTF-8", "de-AT", "fr"): the exact code, then the language alone;
  // empty when none does.
  static std::string Match(const std::vector<std::string>& preferred,
                           const std::vector<std::string>& shipped);
  // Shows `key` in a bound label and keeps it for a language change; false
  // when `label` is not bound here.
  bool Put(Text& label, const std::string& key, TextArgs args, long long count);

 private:
  struct Shown {
    std::string key;
    TextArgs args;
    long long count = 1;
  };
  void Show(const std::string& code);
  void Refresh(size_t label);
  std::vector<StringTable> _tables;
  std::vector<Shown> _shown;  // per label
  size_t _current = 0;
};

// The player's chosen language ("" when none was chosen), kept in the
// game's progress store ("language"), so it lasts across runs.
std::string ChosenLanguage(World& world);
void KeepChosenLanguage(World& world, const std::string& code);

}  // namespace tare
