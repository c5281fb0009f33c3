#pragma once
// The browser build's bakes (`make web`): what the game would otherwise work
// out at every start, worked out once when it is built. The result is a
// build product in build-web/, never committed.
//
// - Content documents (the scene, the levels, the prefabs) as MessagePack:
//   the same documents, read without scanning text (the loader tells the
//   two apart by their first byte). Anything else is copied as it is, and so
//   is a file that is not valid JSON, so the game reports it as it would.
// - occlusion.bin: the ambient occlusion of every mesh description in them
//   that asks for it (BakedOcclusion), which costs the browser seconds of
//   ray casting otherwise.

#include <string>
#include <vector>

namespace tare::bake {

// What the content loader reads (the scene, and the levels and prefabs it
// names), which the bake packs. The sound's recipes and the string tables
// have readers of their own and stay text.
inline const std::vector<std::string> kPackedContent = {"scene.json", "levels", "prefabs"};

struct BakeReport {
  int packed = 0, copied = 0, meshes = 0;
  std::vector<std::string> problems;  // files or meshes left as they were, and why
};

// Mirrors the content folder `from` into `to` (made anew). `packed` lists the
// files and folders, relative to `from`, whose .json documents are written as
// MessagePack. False when `to` could not be written.
bool BakeContent(const std::string& from, const std::string& to, BakeReport* report,
                 const std::vector<std::string>& packed = kPackedContent);

}  // namespace tare::bake
