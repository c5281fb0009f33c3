/*
 * Draws one row per room of the scene, each with three shots taken by ShootView and a label below.
 * The scene is first loaded without running the game, just to learn the room names; their order
 * gives the room numbers that the shots ask for. A shot that fails leaves a plain box and is
 * counted, and WriteSheet turns the count into the exit code.
 */
#include "tools/gallery/Rooms.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/content/Content.h"
#include "game/effects/RoomSet.h"
#include "tools/gallery/Views.h"

namespace tare::gallery {

namespace {
namespace fs = std::filesystem;
constexpr uint32_t kRoomsPaper = 0xF4EFE6, kRoomsInk = 0x2A2A33, kRoomsFaint = 0x8A8478;
}  // namespace

int WriteRooms(const GalleryOptions& options, const GameHooks& hooks, const std::string& content,
               const Lettering& font) {
  const fs::path data = fs::temp_directory_path() / ("tare-gallery-rooms-" + std::to_string(::getpid()));
  const std::string tmp = (data / "view.png").string();
  fs::create_directories(data);
  std::vector<std::string> names;
  {
    // This world lives until the closing brace, so it is gone before ShootView starts games of its
    // own.
    World world;
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    if (hooks.registerComponents) hooks.registerComponents(registry);
    ContentLoader loader(world, registry, content);
    // A null room is listed as "?" and not skipped, so that an index in names stays the room's
    // number.
    if (loader.LoadScene(hooks.sceneFile))
      if (RoomSet* rooms = RoomSet::Of(world))
        for (const Ref<Room>& r : rooms->rooms) names.push_back(r ? r->object().name : "?");
  }
  if (names.empty()) {
    std::fprintf(stderr, "gallery: the scene has no rooms\n");
    fs::remove_all(data);
    return 1;
  }
  // level03, four everyday things, when the play list has it
  const std::vector<std::string> levels = PlayListNames(content);
  const auto level = std::find(levels.begin(), levels.end(), "level03");
  const int map = level == levels.end() ? 0 : int(level - levels.begin());
  const int cellW = 270, label = 26, gap = 12, pad = 18, top = 56;
  // The fields are map, width, height, room and menu; map and room are filled in per shot below.
  const ViewShot views[3] = {{0, 540, 960, 0, true}, {0, 540, 960, 0, false}, {0, 540, 1200, 0, false}};
  // Shots are 540 wide and get halved, so 960 becomes 480 and 1200 becomes 600; a row takes 600 +
  // 26 + 12 = 638.
  const int cellH[3] = {480, 480, 600};
  const int rowH = cellH[2] + label + gap;
  Picture sheet(pad * 2 + 3 * cellW + 2 * gap, top + int(names.size()) * rowH + pad, kRoomsPaper);
  font.Draw(sheet, "The rooms: the menu view, the play view at 9:16 and at 20:9", pad, pad, 24.f, kRoomsInk);
  int failures = 0;
  for (size_t r = 0; r < names.size(); ++r) {
    const int y = top + int(r) * rowH;
    for (int v = 0; v < 3; ++v) {
      ViewShot shot = views[v];
      shot.room = int(r);
      shot.map = map;
      Picture view;
      std::string error;
      const int x = pad + v * (cellW + gap);
      const std::string dir = (data / (std::to_string(r) + "-" + std::to_string(v))).string();
      if (!ShootView(hooks, content, shot, dir, tmp, &view, &error)) {
        std::fprintf(stderr, "gallery: room %zu (%s): %s\n", r, names[r].c_str(), error.c_str());
        FillRect(sheet, x, y, cellW, cellH[v], kRoomsFaint);
        ++failures;
      } else {
        // Bottom edges line up: a view 480 high starts 600 - 480 = 120 below the top of its row.
        Paste(sheet, Downscale(view, view.width / cellW), x, y + cellH[2] - cellH[v]);
      }
    }
    font.Draw(sheet, std::to_string(r) + "  " + names[r], pad, y + cellH[2] + 4, 17.f, kRoomsInk);
  }
  fs::remove_all(data);
  return WriteSheet(options.outDir + "/rooms.png", sheet, names.size(), "rooms", failures);
}

}  // namespace tare::gallery
