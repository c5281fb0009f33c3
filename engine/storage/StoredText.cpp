/*
 * Turns a store's text into bounded values and back, and settles what a run starts from when that
 * text is missing, damaged or over its bounds. Load comes first: it reads the main text, falls
 * back to the backup, and sets the state that later writes obey. Write then serializes the whole
 * set of values, saving the last known good text as the backup beforehand when it differs. A main
 * text that cannot be moved aside blocks writing, while a failed write leaves the values marked
 * unsaved for Retry.
 */
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

#include "engine/storage/StorageLocal.h"

namespace tare::storage {

// ---------------------------------------------------------------- texts

std::string DumpValue(const nlohmann::json& value) {
  // Without the replace handler, dump throws on invalid UTF-8.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Replacement puts a three-byte U+FFFD where ignoring leaves nothing, so the sizes match only when
// neither handler had to act: the letter a followed by a stray 0xFF dumps to 3 bytes one way and 6
// the other.
bool ValidText(const nlohmann::json& value) {
  // Invalid UTF-8 is dropped by one handler and replaced by the other.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore).size() ==
         DumpValue(value).size();
}

bool FitsInt32(const nlohmann::json& v) {
  if (!v.is_number_integer()) return false;
  // Unsigned values are compared as uint64_t, since 18446744073709551615 read as int64_t would
  // turn into -1 and pass.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
  return v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
         v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

size_t EntryBytes(const std::string& key, const nlohmann::json& value) {
  // The two ones are the colon and a comma. Key a with value 1 counts 3 + 1 + 1 + 1 = 6, or 9 with
  // kEmptyBytes, while the text {"a":1} and its newline take 8.
  return DumpValue(nlohmann::json(key)).size() + 1 + DumpValue(value).size() + 1;
}

std::string SerializeValues(const Values& values) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values) doc[key] = value;
  return DumpValue(doc) + "\n";
}

bool KnownKey(const std::vector<std::string>& known, const std::string& key) {
  return std::any_of(known.begin(), known.end(), [&](const std::string& k) {
    // A trailing star matches by prefix, so "Prefix*" also takes "Prefix" itself and a lone "*"
    // takes every key; the empty check keeps back() off an empty string.
    if (k.empty() || k.back() != '*') return k == key;
    return std::string_view(key).starts_with(std::string_view(k).substr(0, k.size() - 1));
  });
}

int NestingDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so an escaped quote does not end the string and brackets
      // after it stay uncounted.
      if (c == '\\') ++i;
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

namespace {

// Known keys first, then the others, each group in key order, while the
// count and the size bounds allow; keys too long are never kept.
void KeepWithinBounds(const nlohmann::json& doc, const Rules& rules, Parsed* out) {
  size_t bytes = kEmptyBytes;
  for (const bool known : {true, false}) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (KnownKey(rules.known, it.key()) != known) continue;
      const size_t entry = EntryBytes(it.key(), it.value());
      // The 2 covers the quotes, and escapes count towards the key's length. An entry that fails
      // is skipped without ending the pass, so a smaller one after it can still be kept.
      const bool fits = DumpValue(nlohmann::json(it.key())).size() <= rules.maxKeyBytes + 2 &&
                        out->values.size() < rules.maxKeys && bytes + entry <= rules.maxBytes;
      if (!fits) {
        ++out->dropped;
        continue;
      }
      bytes += entry;
      out->values[it.key()] = it.value();
    }
  }
}

}  // namespace

// Leaves *out untouched unless the checks pass. A single value refused by valueProblem damages the
// whole text, whereas keys over the bounds are merely dropped and counted.
bool ParseValues(const std::string& text, const Rules& rules, Parsed* out, std::string* reason) {
  // Checked before the document is built: nothing deeper is ever held.
  if (NestingDepth(text, rules.maxDepth) > rules.maxDepth) {
    *reason = "nested more than " + std::to_string(rules.maxDepth) + " levels deep";
    return false;
  }
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    *reason = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    *reason = "not a JSON object";
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string problem = rules.valueProblem(it.value());
    if (problem.empty()) continue;
    *reason = "value of \"" + it.key() + "\" " + problem;
    return false;
  }
  *out = Parsed{};
  KeepWithinBounds(doc, rules, out);
  return true;
}

// ---------------------------------------------------------------- the stored text

StoredText::StoredText(Medium& medium, std::string name, Rules rules)
    : medium_(medium), name_(std::move(name)), rules_(std::move(rules)) {}

// A Good outcome keeps the raw text for lastGood_. A failed read and a failed parse both end as
// Damaged with none of the content left, and mayMove decides whether the medium is changed.
StoredText::Outcome StoredText::LoadOne(const std::string& name, bool mayMove) {
  Outcome out;
  out.result = medium_.Read(name, rules_.maxBytes, &out.text, &out.reason);
  if (out.result == ReadResult::Missing) return out;
  if (out.result == ReadResult::Good && ParseValues(out.text, rules_, &out.parsed, &out.reason)) return out;
  out.result = ReadResult::Damaged;
  out.parsed = Parsed{};
  out.text.clear();
  if (mayMove) out.aside = medium_.SetAside(name, &out.asideError);
  return out;
}

void StoredText::WarnDamaged(const std::string& name, const Outcome& o, const char* startingFrom) {
  const std::string where = !o.aside.empty()     ? "moved to " + o.aside
                            : medium_.writable() ? "it could not be moved aside (" + o.asideError +
                                                       ") and is left as it is, with nothing written over it"
                                                 : "it is left as it is";
  std::fprintf(stderr, "tare: warning: %s in %s %s damaged (%s); %s; starting from %s\n", rules_.what,
               medium_.Shown(name).c_str(), rules_.were, o.reason.c_str(), where.c_str(), startingFrom);
}

// A good text that held more than the bounds: moved aside whole, and what
// was kept written in its place.
Values StoredText::FromOverfull(Outcome main) {
  std::string error;
  setAside_ = medium_.SetAside(name_, &error);
  blocked_ = setAside_.empty();
  std::fprintf(stderr, "tare: warning: %s in %s held %zu keys more than the bounds keep; the whole file %s\n",
               rules_.what, shown().c_str(), main.parsed.dropped,
               blocked_ ? ("could not be moved aside (" + error + "); nothing is written over it").c_str()
                        : ("was moved to " + setAside_).c_str());
  Values values = std::move(main.parsed.values);
  // lastGood_ is still empty on a first Load, so this write leaves an existing backup alone.
  if (!blocked_) Write(values);
  return values;
}

Values StoredText::Load() {
  if (!medium_.readable()) return {};
  const bool mayMove = medium_.writable();
  Outcome main = LoadOne(name_, mayMove);
  if (main.result == ReadResult::Good) {
    if (main.parsed.dropped == 0 || !mayMove) {
      lastGood_ = main.parsed.dropped == 0 ? std::move(main.text) : std::string();
      return std::move(main.parsed.values);
    }
    return FromOverfull(std::move(main));
  }
  const std::string bakName = name_ + ".bak";
  Outcome bak = LoadOne(bakName, mayMove);
  const bool useBackup = bak.result == ReadResult::Good;
  if (!mayMove) return useBackup ? std::move(bak.parsed.values) : Values{};  // another game's: read only
  if (main.result == ReadResult::Missing) {
    if (bak.result == ReadResult::Damaged) WarnDamaged(bakName, bak, "defaults");
    if (!useBackup) return {};  // the first start: defaults, silently
    std::fprintf(stderr, "tare: warning: %s %s %s missing; restored from the backup %s\n", rules_.what,
                 shown().c_str(), rules_.were, medium_.Shown(bakName).c_str());
  } else {
    setAside_ = main.aside;
    // With the damaged text still in place, blocked_ makes Write return before it touches the
    // medium.
    blocked_ = main.aside.empty();
    WarnDamaged(name_, main, useBackup ? "the backup" : "defaults");
    if (bak.result == ReadResult::Damaged) WarnDamaged(bakName, bak, "defaults");
  }
  if (!useBackup) return {};
  // Put the recovered values back in place, so the next start finds them
  // even when nothing changes in this run.
  Values values = std::move(bak.parsed.values);
  // On a first Load lastGood_ is empty here, so only the main text is written and the backup stays
  // as it was; when blocked_ is set, the values merely stay unsaved.
  Write(values);
  return values;
}

void StoredText::Write(const Values& values) {
  unsaved_ = true;
  if (!medium_.writable() || blocked_) return;  // told once already
  const std::string text = SerializeValues(values);
  std::string error;
  // The previous good text becomes the backup; then the new text goes in.
  bool ok = lastGood_.empty() || lastGood_ == text || medium_.Write(name_ + ".bak", lastGood_, &error);
  // Skipped when the backup failed, so the main text still holds the last good values.
  if (ok) ok = medium_.Write(name_, text, &error);
  if (!ok) {
    if (!failTold_)
      std::fprintf(
          stderr,
          "tare: warning: cannot write %s to %s (%s); keeping them in memory and trying again later\n",
          rules_.what, shown().c_str(), error.c_str());
    failTold_ = true;
    return;
  }
  if (failTold_) std::fprintf(stderr, "tare: %s written to %s again\n", rules_.what, shown().c_str());
  failTold_ = false;
  unsaved_ = false;
  // Moves forward only after success, so a retry after failures still backs up the text that was
  // last stored.
  lastGood_ = text;
}

void StoredText::Retry(const Values& values) {
  if (unsaved_) Write(values);
}

}  // namespace tare::storage
