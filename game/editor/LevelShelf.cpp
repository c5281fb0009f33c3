/*
 * Keeps lists of level codes as JSON arrays in the progress store, rebuilt with the new code in
 * front on each Keep and filtered on each read.
 */
#include "game/editor/LevelShelf.h"

#include <nlohmann/json.hpp>

#include "engine/storage/Storage.h"
#include "game/editor/LevelCode.h"

namespace tare::editor {

bool LevelShelf::Keep(Progress& progress, const char* key, const std::string& code) {
  // Counts the "#" as DecodeDraft does, so a code kept here is not too long to open.
  if (code.empty() || code.size() + 1 > kMaxLinkChars) return false;
  const nlohmann::json stored = progress.GetDocument(key);
  // The new code takes the first of the kMaxKept places, leaving 31 for older entries; its equal
  // is skipped below.
  nlohmann::json shelf = nlohmann::json::array({code});
  if (stored.is_array())
    for (const nlohmann::json& e : stored)
      if (shelf.size() < kMaxKept && !(e.is_string() && e.get<std::string>() == code)) shelf.push_back(e);
  return progress.SetDocument(key, shelf);
}

std::vector<std::string> LevelShelf::Codes(const Progress& progress, const char* key) {
  std::vector<std::string> out;
  const nlohmann::json stored = progress.GetDocument(key);
  if (!stored.is_array()) return out;
  for (const nlohmann::json& e : stored)
    if (e.is_string() && !e.get<std::string>().empty() && e.get<std::string>().size() + 1 <= kMaxLinkChars)
      out.push_back(e.get<std::string>());
  return out;
}

}  // namespace tare::editor
