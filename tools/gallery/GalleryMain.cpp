// tare_gallery: writes docs/gallery/props.png, levels.png, rooms.png and languages.png
// (`make gallery`).
//   tare_gallery [--out DIR] [--content DIR] [--props-only | --levels-only | --rooms-only |
//                --languages-only] [--only NAME,NAME...] [--zoom F]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/Game.h"
#include "tools/gallery/Gallery.h"

// Turns the command line into a GalleryOptions and hands it, with the game's hooks, to
// WriteGallery, whose result is the exit code. Arguments are read left to right; the sheet
// switches start on and can just be turned off, so each flag narrows what the earlier ones left. A
// bad argument prints a message and exits with 2 before anything is drawn.
int main(int argc, char** argv) {
  tare::gallery::GalleryOptions options;
  for (int i = 1; i < argc; ++i) {
    // False at the last argument, so an option without its value falls through to the usage
    // message.
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--out") && more) {
      options.outDir = argv[++i];
    } else if (!std::strcmp(argv[i], "--content") && more) {
      options.contentDir = argv[++i];
    } else if (!std::strcmp(argv[i], "--only") && more) {
      std::string names = argv[++i];
      // Empty names are dropped: "cup,,jar" gives cup and jar, and a trailing comma adds nothing.
      for (size_t at = 0; at <= names.size();) {
        const size_t comma = std::min(names.find(',', at), names.size());
        if (comma > at) options.only.push_back(names.substr(at, comma - at));
        at = comma + 1;
      }
      options.levels = options.rooms = options.languages = false;
    } else if (!std::strcmp(argv[i], "--zoom") && more) {
      options.zoom = std::strtof(argv[++i], nullptr);
      // The negated range refuses a NaN too; text that is no number reads as 0 and fails here.
      if (!(options.zoom >= 0.5f && options.zoom <= 8.f)) {
        std::fprintf(stderr, "tare_gallery: --zoom takes a number from 0.5 to 8\n");
        return 2;
      }
    } else if (!std::strcmp(argv[i], "--props-only")) {
      options.levels = options.rooms = options.languages = false;
    } else if (!std::strcmp(argv[i], "--levels-only")) {
      options.props = options.rooms = options.languages = false;
    } else if (!std::strcmp(argv[i], "--rooms-only")) {
      options.props = options.levels = options.languages = false;
    } else if (!std::strcmp(argv[i], "--languages-only")) {
      options.props = options.levels = options.rooms = false;
    } else {
      std::fprintf(stderr,
                   "usage: tare_gallery [--out DIR] [--content DIR] [--props-only | --levels-only | "
                   "--rooms-only | --languages-only] [--only NAME,NAME...] [--zoom F]\n");
      return 2;
    }
  }
  return tare::gallery::WriteGallery(options, tare::MakeGameHooks());
}
