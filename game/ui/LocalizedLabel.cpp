/*
 * Lists the keys a label may show, and routes new texts through the Language so that they can be
 * redrawn later.
 */
#include "game/ui/LocalizedLabel.h"

#include "game/ui/Language.h"

namespace tare {

void LocalizedLabel::Declare(Fields& f) {
  f("text", text);
  f("key", key);
  f("otherKeys", otherKeys);
}

std::vector<std::string> LocalizedLabel::keys() const {
  std::vector<std::string> out;
  if (!key.empty()) out.push_back(key);
  out.insert(out.end(), otherKeys.begin(), otherKeys.end());
  return out;
}

void Localize(Text* label, const std::string& key, TextArgs args, long long count) {
  if (!label) return;
  World& world = label->world();
  Language* language = Language::Instance(world).get();
  // An unbound label gets its text once and is not updated when the language changes.
  if (!language || !language->Put(*label, key, args, count)) label->text = Language::Format(world, key, args, count);
}

}  // namespace tare
