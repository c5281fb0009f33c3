#pragma once
// Pictures for the image tests: a PNG read back as RGBA, with the pixel
// questions the tests ask of it.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tare {
class Renderer;
}

namespace tare::test {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;

  glm::ivec3 At(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // The pixels of [x0, x1) x [y0, y1) (the whole picture by default) that `pred` holds for.
  template <class Pred>
  int Count(Pred pred, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    int n = 0;
    for (int y = y0; y < (y1 < 0 ? h : y1); ++y)
      for (int x = x0; x < (x1 < 0 ? w : x1); ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }
};

// The PNG at `path`; an empty picture (w = h = 0) when it cannot be read.
Picture LoadPicture(const std::string& path);
// What `renderer` captures now, through a temporary PNG named after `tag`;
// a failed capture is a test failure and an empty picture.
Picture CapturePicture(Renderer& renderer, const std::string& tag);

}  // namespace tare::test
