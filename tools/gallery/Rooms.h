#pragma once
// The gallery's sheet of the rooms (docs/gallery/rooms.png): each room in the
// menu view and in the play view at 9:16 and at 20:9, one row per room.

#include <string>

#include "engine/platform/Platform.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/Sheet.h"

namespace tare::gallery {

int WriteRooms(const GalleryOptions& options, const GameHooks& hooks, const std::string& content,
               const Lettering& font);

}  // namespace tare::gallery
