#pragma once
// What the gallery's sheets share: the game's views taken through the driver
// (a level's first play view or the menu view, in a given room and screen
// size), the play list's level names, and writing a finished sheet.

#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "tools/gallery/Sheet.h"

namespace tare::gallery {

// The view to take: level template `map` at `width` x `height`, after the
// start button's camera move, or the menu view before it; `room` (0 and
// up) is shown first, else the scene's own.
struct ViewShot {
  int map = 0;
  int width = 540, height = 960;
  int room = -1;
  bool menu = false;
};

// The real game, started as `view` says, its picture in `out` (through the
// file `tmp`); false with the reason otherwise.
bool ShootView(const GameHooks& hooks, const std::string& content, const ViewShot& view,
               const std::string& dataDir, const std::string& tmp, Picture* out, std::string* error);

// The level files' names (without ".json") in play order, as the scene's map
// manager lists them; empty when the scene cannot be read.
std::vector<std::string> PlayListNames(const std::string& content);

// Writes a finished sheet and says so; the exit code, 1 when it or any of
// its pictures failed.
int WriteSheet(const std::string& out, const Picture& sheet, size_t count, const char* what, int failures);

}  // namespace tare::gallery
