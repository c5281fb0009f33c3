#pragma once
// The player's own levels in the game's progress store (never in the
// settings): the levels received through links and the levels made in the
// editor, each a list of level codes, most recent first, at most kMaxKept
// of each and at most kMaxLinkChars a code, so the shelf never takes more
// than about 30 KB of the store.

#include <string>
#include <vector>

namespace tare {
class Progress;
}

namespace tare::editor {

class LevelShelf {
 public:
  static constexpr const char* kReceivedKey = "levels/received";
  static constexpr const char* kMadeKey = "levels/made";
  static constexpr size_t kMaxKept = 32;

  // Puts `code` first on the shelf `key` (an equal code already there moves
  // up; past kMaxKept the oldest goes). False when the code is too long or
  // the store refuses the change; the shelf is then as it was.
  static bool Keep(Progress& progress, const char* key, const std::string& code);
  // The codes on the shelf, most recent first; entries that are not texts
  // of a code's bounded length are left out (and left in the store).
  static std::vector<std::string> Codes(const Progress& progress, const char* key);
};

}  // namespace tare::editor
