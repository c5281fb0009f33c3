#pragma once
// The gallery: contact sheets of every prop model, of every level's first
// play view and of the panels in every language, drawn by the headless
// renderer (`make gallery`).

#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace tare::gallery {

struct GalleryOptions {
  std::string contentDir;  // empty: the default content folder
  std::string outDir = "docs/gallery";
  bool props = true;      // props.png
  bool levels = true;     // levels.png
  bool rooms = true;      // rooms.png
  bool languages = true;  // languages.png
  // Sheets of a few props only, drawn larger, for working on a model: the
  // prop names (empty: all) and the size over a phone's.
  std::vector<std::string> only;
  float zoom = 1.f;
};

// Writes the sheets; prints what it wrote, or why it could not, and returns
// the process exit code.
int WriteGallery(const GalleryOptions& options, const GameHooks& hooks);

}  // namespace tare::gallery
