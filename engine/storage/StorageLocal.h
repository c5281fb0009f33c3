#pragma once
// The storage module's shared parts: where a store's text lives (a Medium),
// what a store holds (its Rules), and the one logic that loads and writes a
// store on any medium (StoredText), so the settings and the progress, on
// the desktop and in the browser, follow the same rules.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/Storage.h"

namespace tare::storage {

using Values = std::map<std::string, nlohmann::json>;

enum class ReadResult { Good, Missing, Damaged };

// Where a store keeps its texts: files of the data folder, or the
// browser's localStorage. NAME.bak and NAME.damaged-N live beside NAME.
class Medium {
 public:
  virtual ~Medium() = default;
  // The store may be read / written (the folder is there / is ours).
  virtual bool readable() const = 0;
  virtual bool writable() const = 0;
  // NAME's text if it is at most maxBytes; Damaged with *reason otherwise.
  virtual ReadResult Read(const std::string& name, size_t maxBytes, std::string* text,
                          std::string* reason) = 0;
  // Replaces NAME's text at once or not at all; false with *error.
  virtual bool Write(const std::string& name, const std::string& text, std::string* error) = 0;
  // Moves NAME to NAME.damaged-N (the first free N): where it went, or
  // empty with *error.
  virtual std::string SetAside(const std::string& name, std::string* error) = 0;
  // NAME as a message shows it (a path, a localStorage key).
  virtual std::string Shown(const std::string& name) const = 0;
};

// What one store holds.
struct Rules {
  const char* what = "stored settings";  // in messages
  const char* were = "were";             // "stored settings were", "stored progress was"
  size_t maxBytes = 0;                   // of the text, read or written
  size_t maxKeys = 0;
  size_t maxKeyBytes = 0;          // longer keys are not kept
  int maxDepth = 1;                // nesting of the whole text (1: an object of plain values)
  std::vector<std::string> known;  // kept first: names, or families "Prefix*"
  // Why `value` is not a value the store holds (a damaged file), or empty.
  std::function<std::string(const nlohmann::json& value)> valueProblem;
};

// The bytes a store takes as written: kEmptyBytes, plus EntryBytes for
// each key (an upper bound of the compact text; exact but for one comma).
constexpr size_t kEmptyBytes = 3;
size_t EntryBytes(const std::string& key, const nlohmann::json& value);
// Compact JSON, one line.
std::string SerializeValues(const Values& values);
// Compact JSON of one value; invalid UTF-8 in its texts is replaced.
std::string DumpValue(const nlohmann::json& value);
// True when every text in `value` is valid UTF-8.
bool ValidText(const nlohmann::json& value);
// An integer that fits in 32 bits (what both stores call an integer).
bool FitsInt32(const nlohmann::json& value);
bool KnownKey(const std::vector<std::string>& known, const std::string& key);
// How deep `text` nests arrays and objects, stopping once past `limit`.
int NestingDepth(const std::string& text, int limit);

struct Parsed {
  Values values;
  size_t dropped = 0;  // keys beyond the bounds, not kept
};
// A store's text into its values, by the rules; false with *reason when the
// text is damaged.
bool ParseValues(const std::string& text, const Rules& rules, Parsed* out, std::string* reason);

// One store on its medium: the load with the damage rules, and the writes
// with their backup and retries (Storage.h tells the promises).
class StoredText {
 public:
  StoredText(Medium& medium, std::string name, Rules rules);
  // The values to start from; says once what was damaged or restored.
  Values Load();
  // Stores `values` (the previous good text becomes the backup). A failure
  // is told once, and the next Write or Retry tries again.
  void Write(const Values& values);
  // Writes again what a failed write left unsaved.
  void Retry(const Values& values);
  bool persistent() const { return medium_.writable() && !blocked_ && !unsaved_; }
  bool refusing() const { return unsaved_ && failTold_; }
  const std::string& setAside() const { return setAside_; }
  std::string shown() const { return medium_.Shown(name_); }
  const Rules& rules() const { return rules_; }

 private:
  struct Outcome {
    ReadResult result = ReadResult::Missing;
    Parsed parsed;
    std::string text, reason, aside, asideError;
  };
  Outcome LoadOne(const std::string& name, bool mayMove);
  void WarnDamaged(const std::string& name, const Outcome& o, const char* startingFrom);
  Values FromOverfull(Outcome main);

  Medium& medium_;
  std::string name_;
  Rules rules_;
  std::string setAside_;
  std::string lastGood_;   // the text the store holds now, when it is good
  bool blocked_ = false;   // a damaged text could not be moved aside: nothing is written over it
  bool unsaved_ = false;   // a change is not stored yet
  bool failTold_ = false;  // the failing write was told
};

// The data folder's files: NAME is a file name in the folder.
std::unique_ptr<Medium> CreateFileMedium(std::shared_ptr<DataFolder> folder);

}  // namespace tare::storage
