#pragma once
// The gallery's sheet of the panels in every shipped language
// (docs/gallery/languages.png): the start, settings, accessibility, play, win
// and fail views, one row per language, taken through the driver.

#include <string>

#include "engine/platform/Platform.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/Sheet.h"

namespace tare::gallery {

int WriteLanguages(const GalleryOptions& options, const GameHooks& hooks, const std::string& content,
                   const Lettering& font);

}  // namespace tare::gallery
