#pragma once
// One language's texts (content/strings/<code>.json): every text the game
// shows, under a key, in one canonical JSON file per language. English
// (en.json) is the source: every other table holds exactly its keys, with
// the same placeholders.
//
//   {"language": "DEUTSCH", "plural": "one-other",
//    "strings": {"start": "START", "level": "LEVEL  {n}",
//                "moves": {"one": "{n} ZUG", "other": "{n} ZÜGE"}}}
//
// `language` is the language's own name as the settings panel shows it.
// A text is a string, or an object of plural forms keyed by the categories
// of the table's `plural` rule, picked by a count. Placeholders are `{name}`.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tare {

using TextArgs = std::vector<std::pair<std::string, std::string>>;

// The plural rules the tables may name, and their categories in order.
// "one-other": 1 is one (English, German, Spanish, Italian, Turkish);
// "one-upto-1": 0 and 1 are one (French, Brazilian Portuguese);
// "one-few-many-pl", "one-few-many-ru": one, then 2-4 by the last digits
// (not 12-14), then many; 21 is many in Polish and one in Russian.
const std::vector<std::string>* PluralCategories(const std::string& rule);
// The category of `count` under `rule` ("one", "few", "many", "other").
std::string PluralCategory(const std::string& rule, long long count);

struct StringTable {
  std::string code;    // the file's name: "en", "pt-BR"
  std::string name;    // "ENGLISH"
  std::string plural;  // a rule of PluralCategories
  std::map<std::string, nlohmann::json> strings;

  bool Has(const std::string& key) const { return strings.count(key) != 0; }
  // The text of `key` with `args` put in; plural forms are picked by `count`.
  // A key the table lacks gives the key itself, so a gap shows, never crashes.
  std::string Format(const std::string& key, const TextArgs& args = {}, long long count = 1) const;
  // Every text `key` may show (one per plural form), placeholders unfilled.
  std::vector<std::string> Forms(const std::string& key) const;
};

// Reads and checks one table. False with "file:/json/path: problem;
// expectation" lines in `errors` for a table that is not one.
bool LoadStringTable(const std::string& path, const std::string& file, StringTable* out,
                     std::vector<std::string>* errors);
// Every table of `dir` (its *.json files), English first, then by code.
std::vector<StringTable> LoadStringTables(const std::string& dir, const std::string& folder,
                                          std::vector<std::string>* errors);
// The `{name}` placeholders of a text, sorted.
std::vector<std::string> Placeholders(const std::string& text);

}  // namespace tare
