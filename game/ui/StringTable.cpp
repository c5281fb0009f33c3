/*
 * Loads language tables from JSON files and turns a key into the text to show. Loading checks a
 * whole file before handing its table over and gathers the problems in a shared list, so a damaged
 * table is dropped while the others still load. A lookup goes from key to entry, then to the
 * plural form the count picks, then to the filled placeholders.
 */
#include "game/ui/StringTable.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tare {

namespace {

using nlohmann::json;

const std::map<std::string, std::vector<std::string>>& PluralRules() {
  static const std::map<std::string, std::vector<std::string>> rules{
      {"one-other", {"one", "other"}},
      {"one-upto-1", {"one", "other"}},
      {"one-few-many-pl", {"one", "few", "many"}},
      {"one-few-many-ru", {"one", "few", "many"}},
  };
  return rules;
}

std::string Fill(std::string text, const TextArgs& args) {
  for (const auto& [name, value] : args) {
    const std::string mark = "{" + name + "}";
    // The search resumes past the inserted value; a value that holds its own mark, such as "{n}"
    // for n, would otherwise be replaced forever.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

void CheckEntry(const StringTable& t, const std::string& where, const std::string& key, const json& v,
                std::vector<std::string>* errors) {
  const std::string at = where + "/strings/" + key;
  if (v.is_string()) {
    if (v.get<std::string>().empty()) errors->push_back(at + ": an empty text; expected the text shown");
    return;
  }
  const std::vector<std::string>* forms = PluralCategories(t.plural);
  if (!v.is_object() || !forms) {
    errors->push_back(at + ": expected a text, or an object of the plural forms of '" + t.plural + "'");
    return;
  }
  // Checked both ways: each category of the rule needs a text, and the second loop refuses a form
  // the rule lacks, such as few under one-other.
  for (const std::string& f : *forms)
    if (!v.contains(f) || !v[f].is_string() || v[f].get<std::string>().empty())
      errors->push_back(at + "/" + f + ": missing; expected the text for the plural form '" + f + "'");
  for (const auto& [f, text] : v.items())
    if (std::find(forms->begin(), forms->end(), f) == forms->end())
      errors->push_back(at + "/" + f + ": not a plural form of '" + t.plural + "'");
}

}  // namespace

// Points into a static map, so the result stays valid and is not the caller's to free; null for an
// unknown rule.
const std::vector<std::string>* PluralCategories(const std::string& rule) {
  auto it = PluralRules().find(rule);
  return it == PluralRules().end() ? nullptr : &it->second;
}

std::string PluralCategory(const std::string& rule, long long count) {
  const long long n = count < 0 ? -count : count;
  if (rule == "one-upto-1") return n <= 1 ? "one" : "other";
  if (rule == "one-few-many-pl" || rule == "one-few-many-ru") {
    const long long d = n % 10, dd = n % 100;
    // Polish takes 1 alone; Russian takes a last digit of 1 unless the number ends in 11, so 101
    // is one and 111 is many.
    if (rule == "one-few-many-pl" ? n == 1 : (d == 1 && dd != 11)) return "one";
    // 22 has d = 2 and dd = 22, so few; 112 has dd = 12 and falls to many, as do 0 and 5.
    if (d >= 2 && d <= 4 && !(dd >= 12 && dd <= 14)) return "few";
    return "many";
  }
  // A rule not named above lands here as well and counts like one-other.
  return n == 1 ? "one" : "other";
}

std::string StringTable::Format(const std::string& key, const TextArgs& args, long long count) const {
  auto it = strings.find(key);
  if (it == strings.end()) return key;
  const json& v = it->second;
  if (v.is_string()) return Fill(v.get<std::string>(), args);
  const std::string form = PluralCategory(plural, count);
  if (v.is_object() && v.contains(form) && v[form].is_string()) return Fill(v[form].get<std::string>(), args);
  return key;
}

std::vector<std::string> StringTable::Forms(const std::string& key) const {
  std::vector<std::string> out;
  auto it = strings.find(key);
  if (it == strings.end()) return out;
  if (it->second.is_string()) return {it->second.get<std::string>()};
  for (const auto& [form, text] : it->second.items())
    if (text.is_string()) out.push_back(text.get<std::string>());
  return out;
}

std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> out;
  // An unclosed brace ends the scan, and repeats stay in: "{n} / {n}" gives n twice.
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    const size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    out.push_back(text.substr(open + 1, close - open - 1));
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool LoadStringTable(const std::string& path, const std::string& file, StringTable* out,
                     std::vector<std::string>* errors) {
  // The list may already hold problems of other files, so success is judged by whether this call
  // added to it.
  const size_t before = errors->size();
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const json doc = json::parse(buffer.str(), nullptr, false);
  if (!in || doc.is_discarded() || !doc.is_object()) {
    errors->push_back(file + ": not a JSON object; expected {\"language\", \"plural\", \"strings\"}");
    return false;
  }
  StringTable t;
  const std::string stem = file.substr(file.rfind('/') + 1);
  // "strings/pt-BR.json" gives "pt-BR"; with no slash, npos + 1 wraps to 0 and the whole name is
  // kept as the stem.
  t.code = stem.substr(0, stem.rfind('.'));
  for (const auto& [key, v] : doc.items())
    if (key != "language" && key != "plural" && key != "strings")
      errors->push_back(file + ":/" + key + ": unknown field; expected language, plural and strings");
  if (!doc.contains("language") || !doc["language"].is_string() || doc["language"].get<std::string>().empty())
    errors->push_back(file + ":/language: expected the language's own name, as the settings show it");
  else
    t.name = doc["language"];
  if (!doc.contains("plural") || !doc["plural"].is_string() || !PluralCategories(doc["plural"]))
    errors->push_back(file + ":/plural: expected one-other, one-upto-1, one-few-many-pl or one-few-many-ru");
  else
    t.plural = doc["plural"];
  if (!doc.contains("strings") || !doc["strings"].is_object()) {
    errors->push_back(file + ":/strings: expected an object of the texts by key");
  } else {
    for (const auto& [key, v] : doc["strings"].items()) {
      // Without a valid plural rule the forms can't be judged, so entries go unchecked; the rule's
      // own error already makes the load fail.
      if (!t.plural.empty()) CheckEntry(t, file + ":", key, v, errors);
      t.strings[key] = v;
    }
  }
  // On failure the caller's table stays as it was.
  if (errors->size() != before) return false;
  *out = std::move(t);
  return true;
}

std::vector<StringTable> LoadStringTables(const std::string& dir, const std::string& folder,
                                          std::vector<std::string>* errors) {
  std::vector<std::string> files;
  if (DIR* d = ::opendir((dir + "/" + folder).c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) files.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(files.begin(), files.end());
  std::vector<StringTable> tables;
  for (const std::string& name : files) {
    StringTable t;
    if (LoadStringTable(dir + "/" + folder + "/" + name, folder + "/" + name, &t, errors))
      tables.push_back(t);
  }
  // Stable, so the others keep their sorted order: de, en, fr becomes en, de, fr.
  std::stable_partition(tables.begin(), tables.end(), [](const StringTable& t) { return t.code == "en"; });
  return tables;
}

}  // namespace tare
