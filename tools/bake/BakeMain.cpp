// tare_bake: the browser build's content bake (`make web`, tools/bake/Bake.h).
//   tare_bake FROM TO [PACKED...]   (PACKED: files or folders under FROM, by
//   default those the content loader reads)

#include <cstdio>
#include <string>
#include <vector>

#include "tools/bake/Bake.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tare_bake FROM TO [PACKED...]\n");
    return 2;
  }
  std::vector<std::string> packed(argv + 3, argv + argc);
  if (packed.empty()) packed = tare::bake::kPackedContent;
  tare::bake::BakeReport report;
  const bool ok = tare::bake::BakeContent(argv[1], argv[2], &report, packed);
  for (const std::string& p : report.problems) std::fprintf(stderr, "tare_bake: %s\n", p.c_str());
  std::printf("tare_bake: %d documents packed, %d files copied, %d meshes' occlusion baked\n", report.packed,
              report.copied, report.meshes);
  return ok ? 0 : 1;
}
