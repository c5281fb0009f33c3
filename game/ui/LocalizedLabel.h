#pragma once
// The labels whose texts come from the string tables, bound on the Language
// object (so the labels themselves carry nothing new): `key` is the label's
// text from its creation (empty: the game sets it), `otherKeys` the other
// texts the game may put in it, so the checker measures every one in the
// label's box. The game sets a formatted text with Localize(), which is kept
// to be shown again in another language.

#include <string>
#include <vector>

#include "engine/ui/UI.h"
#include "game/ui/StringTable.h"

namespace tare {

struct LocalizedLabel {
  Ref<Text> text;
  std::string key;
  std::vector<std::string> otherKeys;
  void Declare(Fields& f);
  // Every key the label may show.
  std::vector<std::string> keys() const;
};

// Puts the text of `key` into `label`, kept by the Language when the label
// is bound there (so a language change shows it anew).
void Localize(Text* label, const std::string& key, TextArgs args = {}, long long count = 1);

}  // namespace tare
