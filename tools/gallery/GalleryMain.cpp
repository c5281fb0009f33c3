// tare_gallery: writes docs/gallery/props.png and levels.png (`make gallery`).
//   tare_gallery [--out DIR] [--content DIR] [--props-only | --levels-only]

#include <cstdio>
#include <cstring>

#include "game/Game.h"
#include "tools/gallery/Gallery.h"

int main(int argc, char** argv) {
  tare::gallery::GalleryOptions options;
  for (int i = 1; i < argc; ++i) {
    // A value option matches only when another argument follows it, so a trailing `--out` falls
    // through to the usage message and exit code 2.
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--out") && more) {
      options.outDir = argv[++i];
    } else if (!std::strcmp(argv[i], "--content") && more) {
      options.contentDir = argv[++i];
    } else if (!std::strcmp(argv[i], "--props-only")) {
      // The flag works by clearing the other sheet's switch; `props` keeps its default of true.
      options.levels = false;
    } else if (!std::strcmp(argv[i], "--levels-only")) {
      options.props = false;
    } else {
      std::fprintf(stderr,
                   "usage: tare_gallery [--out DIR] [--content DIR] [--props-only | --levels-only]\n");
      return 2;
    }
  }
  return tare::gallery::WriteGallery(options, tare::MakeGameHooks());
}
