/*
 * Picks one string table as current and keeps the bound labels in step with it. OnCreate fills the
 * labels from the fallback English, LoadTables then reads the real tables, and Start needs those
 * to choose among their codes. Start and Choose both end in Show, which moves _current and redraws
 * the texts. _shown runs parallel to labels and remembers each label's key, arguments and count,
 * so Refresh can format it again in another language.
 */
#include "game/ui/Language.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/storage/Storage.h"
#include "game/play/CanvasWeight.h"
#include "game/ui/LanguageSwitch.h"

namespace tare {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "pt_BR.UTF-8@euro" -> "pt-br"; "C" and "POSIX" name no language.
std::string NormalLanguage(std::string name) {
  // With neither mark present the search gives npos, and substr then keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  std::replace(name.begin(), name.end(), '_', '-');
  name = Lower(name);
  return name == "c" || name == "posix" ? "" : name;
}

// The English table for worlds without tables (fixtures, the solver's
// sandboxes): read once from the default content, never changed.
const StringTable& FallbackEnglish() {
  static const StringTable table = [] {
    StringTable t;
    std::vector<std::string> errors;
    LoadStringTable(DefaultContentDir() + "/strings/en.json", "strings/en.json", &t, &errors);
    return t;
  }();
  return table;
}

}  // namespace

void Language::Declare(Fields& f) {
  Component::Declare(f);
  f("folder", folder);
  f("labels", labels);
}

// The bound labels read their English at once, before any frame.
void Language::OnCreate() {
  Singleton<Language>::OnCreate();
  if (!IsInstance()) return;
  _shown.assign(labels.size(), Shown{});
  for (size_t i = 0; i < labels.size(); ++i) {
    _shown[i].key = labels[i].key;
    Refresh(i);
  }
}

// The first binding of the label wins. A Language that is not the instance never fills _shown, so
// the second bound ends the loop and the caller gets false.
bool Language::Put(Text& label, const std::string& key, TextArgs args, long long count) {
  for (size_t i = 0; i < labels.size() && i < _shown.size(); ++i) {
    if (labels[i].text.get() != &label) continue;
    _shown[i] = Shown{key, std::move(args), count};
    Refresh(i);
    return true;
  }
  return false;
}

void Language::Refresh(size_t i) {
  Text* label = labels[i].text.get();
  // An empty key means nothing has been put here yet, so the label keeps the text it has.
  if (label && !_shown[i].key.empty()) label->text = Format(world(), _shown[i].key, _shown[i].args, _shown[i].count);
}

void Language::LoadTables(const std::string& contentDir) {
  std::vector<std::string> errors;
  _tables = LoadStringTables(contentDir, folder, &errors);
  for (const std::string& e : errors) LogError(e + " (the game shows English there)");
  // English must sit at index 0, because _current is set to 0 below and stays there until Show
  // finds another code.
  if (_tables.empty() || _tables.front().code != "en") {
    LogError(folder + "/en.json: missing or unreadable; the game's texts are its English");
    _tables.insert(_tables.begin(), FallbackEnglish());
  }
  _current = 0;
}

const StringTable& Language::current() const {
  return _current < _tables.size() ? _tables[_current] : FallbackEnglish();
}

void Language::Start(const std::string& asked, bool followSystem) {
  std::vector<std::string> shipped;
  for (const StringTable& t : _tables) shipped.push_back(t.code);
  std::string code = Match({asked}, shipped);
  if (!asked.empty() && code.empty())
    LogWarning("--lang " + asked + ": no such language; the game speaks " +
               (shipped.empty() ? "en" : shipped[0]));
  // With no stored choice the text is empty, Match skips it and returns empty, and the system's
  // languages get their turn. A language asked for at launch is shown but not stored.
  if (code.empty()) code = Match({ChosenLanguage(world())}, shipped);
  if (code.empty() && followSystem) code = Match(SystemLanguages(), shipped);
  Show(code.empty() ? "en" : code);
}

void Language::Choose(const std::string& code) {
  Show(code);
  // Stores the code of the table really in use: Show leaves _current alone when no table has the
  // given code.
  KeepChosenLanguage(world(), current().code);
}

std::string Language::Next() const {
  if (_tables.empty()) return "en";
  // With three tables and _current at 2, (2 + 1) % 3 gives 0, the first again.
  return _tables[(_current + 1) % _tables.size()].code;
}

void Language::Show(const std::string& code) {
  for (size_t i = 0; i < _tables.size(); ++i)
    if (_tables[i].code == code) _current = i;
  for (size_t i = 0; i < labels.size() && i < _shown.size(); ++i) Refresh(i);
  // Badges and language buttons set their own texts outside _shown, so they are told to redraw
  // once _current has moved.
  for (CanvasWeight* badge : world().FindAll<CanvasWeight>()) badge->ShowWeight();
  for (LanguageSwitch* button : world().FindAll<LanguageSwitch>()) button->ShowName();
}

std::string Language::Format(World& world, const std::string& key, const TextArgs& args, long long count) {
  const Language* language = Instance(world).get();
  const StringTable& table = language && !language->_tables.empty() ? language->current() : FallbackEnglish();
  return table.Format(key, args, count);
}

std::string Language::Match(const std::vector<std::string>& preferred,
                            const std::vector<std::string>& shipped) {
  // Each preference is tried in full before the next: for "de-AT", "fr" with en, fr and de
  // shipped, "de-at" has no exact match, its base "de" does, and fr is never reached. The result
  // keeps the shipped spelling, which Show compares exactly.
  for (const std::string& p : preferred) {
    const std::string want = NormalLanguage(p);
    if (want.empty()) continue;
    for (const std::string& code : shipped)
      if (Lower(code) == want) return code;
    const std::string base = want.substr(0, want.find('-'));
    for (const std::string& code : shipped)
      if (Lower(code.substr(0, code.find('-'))) == base) return code;
  }
  return "";
}

namespace {
constexpr const char* kLanguageKey = "language";
}  // namespace

std::string ChosenLanguage(World& world) { return world.progress().GetText(kLanguageKey); }

void KeepChosenLanguage(World& world, const std::string& code) { world.progress().SetText(kLanguageKey, code); }

}  // namespace tare
