/*
 * Holds the pixel work behind the sheets: pictures go from PNG into 8-bit RGBA, are shrunk,
 * cropped, pasted and lettered there, and go back out as PNG. The stb libraries do the file
 * formats and the glyphs and are compiled in here as static functions. Paste, FillRect and Draw
 * clip at the picture's edges, while Crop and Picture::At take coordinates as given. A Lettering
 * must have loaded its font before it measures or draws.
 */
#include "tools/gallery/Sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace tare::gallery {

namespace {

// Writes one RGBA pixel from 0xRRGGBB, so 0xF4EFE6 becomes F4, EF, E6 and full alpha.
void Put(uint8_t* p, uint32_t colour) {
  p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour), p[3] = 255;
}

}  // namespace

Picture::Picture(int w, int h, uint32_t colour) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4) {
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) Put(&rgba[i * 4], colour);
}

bool ReadPicture(const std::string& path, Picture* out, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The 4 asks stb for RGBA whatever the file holds, which is what the size of rgba relies on; n
  // gets the file's own channel count and is not needed. On failure out is left as it was.
  uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    *error = "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  out->width = w, out->height = h;
  out->rgba.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return true;
}

bool WritePicture(const std::string& path, const Picture& p, std::string* error) {
  // A global of stb_image_write, so it has to be set before the call that reads it. The last
  // argument of that call is the row length in bytes.
  stbi_write_png_compression_level = 9;
  if (stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) return true;
  *error = "cannot write " + path;
  return false;
}

// Columns and rows that do not fill a whole block are dropped: a width of 5 at factor 2 gives 2
// columns, and the fifth is ignored.
Picture Downscale(const Picture& in, int f) {
  Picture out(in.width / f, in.height / f, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
          const uint8_t* p = in.At(x * f + i, y * f + j);
          for (int k = 0; k < 4; ++k) sum[k] += p[k];
        }
      uint8_t* q = out.At(x, y);
      // Adding half the divisor rounds to the nearest: samples 10, 10, 11 and 11 sum to 42, and
      // (42 + 2) / 4 gives 11.
      for (int k = 0; k < 4; ++k) q[k] = uint8_t((sum[k] + f * f / 2) / (f * f));
    }
  return out;
}

void ContentBounds(const Picture& in, const Picture& bg, int margin, int* x0, int* y0, int* x1, int* y1) {
  // The bounds start inside out, so the first differing pixel sets all four, and hx stays -1 when
  // there is none.
  int lx = in.width, ly = in.height, hx = -1, hy = -1;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const uint8_t *a = in.At(x, y), *b = bg.At(x, y);
      // The three colour differences are summed and alpha is left out. At 4 off in each channel
      // the sum is 12 and still counts as background; 13 does not.
      const int d = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      if (d <= 12) continue;
      // The last column and row found are inclusive, but the result is half-open, hence the + 1
      // below: content in columns 10 to 19 with margin 2 gives 8 to 22, as Crop expects.
      lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
    }
  if (hx < 0) {
    *x0 = 0, *y0 = 0, *x1 = in.width, *y1 = in.height;
    return;
  }
  *x0 = std::max(0, lx - margin), *y0 = std::max(0, ly - margin);
  *x1 = std::min(in.width, hx + 1 + margin), *y1 = std::min(in.height, hy + 1 + margin);
}

// Copies whole rows of the half-open rectangle. Nothing is clipped, so the corners must lie within
// the input, as those from ContentBounds do.
Picture Crop(const Picture& in, int x0, int y0, int x1, int y1) {
  Picture out(x1 - x0, y1 - y0, 0);
  for (int y = y0; y < y1; ++y) std::copy_n(in.At(x0, y), size_t(x1 - x0) * 4, out.At(0, y - y0));
  return out;
}

// Replaces pixels, alpha included, without blending; parts that fall outside the target are
// skipped, so x and y may be negative.
void Paste(Picture& into, const Picture& what, int x, int y) {
  for (int j = 0; j < what.height; ++j) {
    if (y + j < 0 || y + j >= into.height) continue;
    for (int i = 0; i < what.width; ++i) {
      if (x + i < 0 || x + i >= into.width) continue;
      std::copy_n(what.At(i, j), 4, into.At(x + i, y + j));
    }
  }
}

void FillRect(Picture& into, int x, int y, int w, int h, uint32_t colour) {
  for (int j = std::max(0, y); j < std::min(into.height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(into.width, x + w); ++i) Put(into.At(i, j), colour);
}

namespace {

// UTF-8 to code points for the labels (names in every language); a bad byte
// stands for itself.
std::vector<int> SheetCodepoints(const std::string& text) {
  std::vector<int> out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A stray
    // continuation byte gets -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // ASCII, bad lead bytes and sequences cut off by the end of the text go out as single bytes.
    if (extra <= 0 || i + size_t(extra) >= text.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload, 0x1F, 0x0F or 0x07. For C3 A9 that is 3, and (3 <<
    // 6) | 0x29 = 233, the code point of é.
    int cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

}  // namespace

bool Lettering::Load(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open the font " + path;
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  font_.resize(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  const size_t got = std::fread(font_.data(), 1, font_.size(), f);
  std::fclose(f);
  stbtt_fontinfo info;
  // A short read is refused like a font stb cannot parse. The stbtt_fontinfo is not kept: it
  // points into font_, and Width and Draw set up their own from those bytes.
  if (got != font_.size() || !stbtt_InitFont(&info, font_.data(), 0)) {
    *error = "cannot read the font " + path;
    return false;
  }
  return true;
}

// Sums the same advances Draw moves its pen by, without kerning, so the result fits what Draw will
// put down. The sum is rounded once at the end.
int Lettering::Width(const std::string& text, float pixels) const {
  stbtt_fontinfo info;
  stbtt_InitFont(&info, font_.data(), 0);
  const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
  float x = 0;
  for (int c : SheetCodepoints(text)) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
    x += float(advance) * scale;
  }
  return int(x + 0.5f);
}

void Lettering::Draw(Picture& into, const std::string& text, int x, int y, float pixels,
                     uint32_t colour) const {
  stbtt_fontinfo info;
  stbtt_InitFont(&info, font_.data(), 0);
  const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // stb places glyphs from the baseline with y downwards, so the scaled ascent is added to turn
  // the caller's top edge into a baseline.
  const int baseline = y + int(float(ascent) * scale);
  float pen = float(x);
  const uint8_t rgb[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
  for (int c : SheetCodepoints(text)) {
    int w = 0, h = 0, ox = 0, oy = 0;
    uint8_t* bitmap = stbtt_GetCodepointBitmap(&info, scale, scale, c, &w, &h, &ox, &oy);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        // The pen keeps its fraction and is cut to a whole pixel per glyph, so the cuts do not add
        // up along the line. The offset ox already holds the side bearing.
        const int px = int(pen) + ox + i, py = baseline + oy + j;
        if (px < 0 || py < 0 || px >= into.width || py >= into.height) continue;
        const int a = bitmap[j * w + i];
        uint8_t* p = into.At(px, py);
        // Mixes by glyph coverage and leaves alpha alone: 200 under ink 42 at coverage 128 gives
        // (200 * 127 + 42 * 128) / 255 = 120.
        for (int k = 0; k < 3; ++k) p[k] = uint8_t((p[k] * (255 - a) + rgb[k] * a) / 255);
      }
    stbtt_FreeBitmap(bitmap, nullptr);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
    pen += float(advance) * scale;
  }
}

}  // namespace tare::gallery
