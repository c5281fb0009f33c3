/*
 * Sorts measured rule results into reports and tolerated exceptions. The constructor fills a table
 * of allowances, keyed by rule and level, from a JSON file; Held and Broken then mark entries in
 * it, and Broken reports only where no entry matches. List and Puzzle decide two of the rules
 * themselves and pass their verdicts through the same pair of methods. Finish reads the marks, so
 * it must run after every verdict is in.
 */
#include "tools/checker/DesignRules.h"

#include <sys/stat.h>

#include <algorithm>

namespace tare::checker {

namespace {

using nlohmann::json;

// The constructor rejects an allowance whose rule is not in this list, so a new rule id has to be
// added here before a level can be exempted from it.
const std::vector<std::string> kDesignRuleIds = {design::kMechanicNeeded,  design::kBreather,
                                                 design::kBreathersInARow, design::kSamePuzzle,
                                                 design::kDragPath,        design::kPropSize};

std::string RuleList() {
  std::string out;
  for (const std::string& r : kDesignRuleIds) out += (out.empty() ? "" : ", ") + r;
  return out;
}

std::string JoinNames(const std::vector<std::string>& names, const char* sep) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : sep) + n;
  return out;
}

}  // namespace

DesignRules::DesignRules(ContentLoader& loader, Report& report) : loader_(loader), report_(report) {
  struct stat st {};
  if (::stat((loader.root() + "/" + design::kAllowFile).c_str(), &st) != 0) return;  // none: every rule holds
  json doc;
  if (!loader.ReadJson(design::kAllowFile, &doc)) {
    report_.Add(design::kAllowFile, "/",
                "the allowance file does not read as JSON; expected {\"allowances\": [...]}");
    return;
  }
  const json* list = doc.is_object() && doc.contains("allowances") ? &doc["allowances"] : nullptr;
  if (!list || !list->is_array()) {
    report_.Add(design::kAllowFile, "/allowances", "expected an array of {\"level\", \"rule\", \"reason\"}");
    return;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const json& a = (*list)[i];
    const std::string at = "/allowances/" + std::to_string(i);
    // A missing key, a value that is not a string and an entry that is not an object all read as
    // empty text, so one emptiness test covers them.
    const auto text = [&](const char* key) {
      return a.is_object() && a.contains(key) && a[key].is_string() ? a[key].get<std::string>()
                                                                    : std::string();
    };
    const std::string level = text("level"), rule = text("rule"), reason = text("reason");
    if (level.empty() || reason.empty()) {
      report_.Add(
          design::kAllowFile, at,
          "expected a \"level\" (a level file, as levels/x.json) and a \"reason\" (why it may break the rule "
          "for now)");
      continue;
    }
    if (std::find(kDesignRuleIds.begin(), kDesignRuleIds.end(), rule) == kDesignRuleIds.end()) {
      report_.Add(design::kAllowFile, at + "/rule",
                  "'" + rule + "' is no design rule; expected one of " + RuleList());
      continue;
    }
    // emplace keeps the first entry, so a duplicate is reported at its own index and the first
    // one's pointer stays the one Finish uses.
    if (!allowed_.emplace(std::make_pair(rule, level), Allowance{at}).second)
      report_.Add(design::kAllowFile, at, "allows " + level + " to break '" + rule + "' a second time");
  }
}

void DesignRules::Held(const char* rule, const std::string& file) {
  if (const auto it = allowed_.find({rule, file}); it != allowed_.end()) it->second.measured = true;
}

void DesignRules::Broken(const char* rule, const std::string& file, const std::string& pointer,
                         const std::string& message) {
  if (const auto it = allowed_.find({rule, file}); it != allowed_.end()) {
    // One broken result sets used for good: a level that holds the rule in one measurement and
    // breaks it in another still needs its allowance.
    it->second.measured = it->second.used = true;
    return;
  }
  report_.Add(file, pointer, "[" + std::string(rule) + "] " + message);
}

void DesignRules::List(const std::vector<std::pair<std::string, bool>>& breathers, size_t loopStart) {
  for (const auto& b : breathers) files_.insert(b.first);
  for (size_t i = 0; i < breathers.size(); ++i) {
    // The level played before: the one before in the list, and for the
    // first of the loop also the last of the list, which the loop comes back from.
    size_t before = i;
    if (i > 0) before = i - 1;
    if (i == loopStart && breathers.size() > loopStart + 1) before = breathers.size() - 1;
    const std::string& file = breathers[i].first;
    // before still equals i for a level with no predecessor, such as the first one when the loop
    // starts later; the rule counts as held there.
    if (before == i || !breathers[i].second || !breathers[before].second) {
      Held(design::kBreathersInARow, file);
      continue;
    }
    Broken(design::kBreathersInARow, file, FileMap(loader_, file, true).FieldAt({}, "Map", "breather"),
           "this breather comes right after the breather " + breathers[before].first +
               " in play order; expected a level that needs an interaction between two breathers");
  }
}

// Sorting makes the order of the props irrelevant, while the order of the solution counts: props
// Coin, Axe with shape cut, scale give "Axe,Coin|cut,scale". Call it once per file, since a second
// call would match the file's own entry.
void DesignRules::Puzzle(const std::string& file, std::vector<std::string> props,
                         const std::vector<std::string>& shape) {
  std::sort(props.begin(), props.end());
  const std::string print = JoinNames(props, ",") + "|" + JoinNames(shape, ",");
  const auto [it, first] = puzzles_.emplace(print, file);
  if (first) {
    Held(design::kSamePuzzle, file);
    return;
  }
  Broken(design::kSamePuzzle, file, FileMap(loader_, file, true).ObjectAt({}),
         "the same puzzle as " + it->second + ": the same props (" + JoinNames(props, ", ") +
             ") and the same shortest solution (" + JoinNames(shape, ", ") +
             "); expected other props or a solution of another shape (merge the two, or change one)");
}

void DesignRules::Finish() {
  for (const auto& [key, a] : allowed_) {
    // An empty files_ means List supplied no levels, so membership cannot be judged and the test
    // is skipped.
    if (!files_.empty() && !files_.count(key.second)) {
      report_.Add(design::kAllowFile, a.pointer,
                  key.second + " is no level of the play list; remove this allowance");
      continue;
    }
    // An allowance whose rule was not measured stays unreported, because nothing shows that the
    // level now holds it.
    if (!a.measured || a.used) continue;
    report_.Add(
        design::kAllowFile, a.pointer,
        key.second + " now holds '" + key.first + "'; remove this allowance so that the rule guards it");
  }
}

}  // namespace tare::checker
