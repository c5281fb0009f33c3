#pragma once
// RGBA pictures for the gallery's contact sheets: PNG in and out, boxed
// down-scaling, cropping to what differs from a background, pasting, and
// labels in the UI font.

#include <cstdint>
#include <string>
#include <vector>

namespace tare::gallery {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top first

  Picture() = default;
  Picture(int w, int h, uint32_t colour);  // 0xRRGGBB, opaque
  uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

bool ReadPicture(const std::string& path, Picture* out, std::string* error);
bool WritePicture(const std::string& path, const Picture& picture, std::string* error);

// Each output pixel is the mean of a factor x factor block.
Picture Downscale(const Picture& in, int factor);
// The smallest rectangle holding every pixel that differs from `background`
// (same size) by more than a trace, grown by `margin`; the whole picture
// when nothing differs.
void ContentBounds(const Picture& in, const Picture& background, int margin, int* x0, int* y0, int* x1,
                   int* y1);
Picture Crop(const Picture& in, int x0, int y0, int x1, int y1);
void Paste(Picture& into, const Picture& what, int x, int y);
void FillRect(Picture& into, int x, int y, int w, int h, uint32_t colour);

// Text in the UI font, `pixels` high per em, its top-left at (x, y), and its
// width in pixels.
class Lettering {
 public:
  bool Load(const std::string& ttfPath, std::string* error);
  int Width(const std::string& text, float pixels) const;
  void Draw(Picture& into, const std::string& text, int x, int y, float pixels, uint32_t colour) const;

 private:
  std::vector<uint8_t> font_;
};

}  // namespace tare::gallery
