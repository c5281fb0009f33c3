// PNG output for captures: the rows filtered as stb_image_write filters them
// and compressed by its zlib (the one definition of its implementation in the
// program).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Files.h"
#include "engine/render/RenderLocal.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tare::render {

namespace {

uint32_t PngCrc(uint32_t crc, const unsigned char* data, size_t n) {
  static const auto kTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = kTable[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// One chunk: length, tag, data, the CRC of tag and data.
void PutChunk(std::vector<unsigned char>& out, const char* tag, const unsigned char* data, size_t n) {
  PutBig32(out, static_cast<uint32_t>(n));
  const size_t start = out.size();
  out.insert(out.end(), tag, tag + 4);
  out.insert(out.end(), data, data + n);
  PutBig32(out, PngCrc(0, out.data() + start, n + 4));
}

// A row as filter `type` leaves it (`above` null for the first row), as
// stb_image_write filters.
void FilterRow(const unsigned char* row, const unsigned char* above, int bytes, int type, unsigned char* out) {
  auto paeth = [](int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  for (int i = 0; i < bytes; ++i) {
    const int left = i >= 4 ? row[i - 4] : 0, up = above ? above[i] : 0;
    const int corner = above && i >= 4 ? above[i - 4] : 0;
    int v = row[i];
    switch (type) {
      case 1: v -= left; break;
      case 2: v -= up; break;
      case 3: v -= (left + up) >> 1; break;
      case 4: v -= paeth(left, up, corner); break;
      default: break;
    }
    out[i] = static_cast<unsigned char>(v);
  }
}

// Filters the rows in place, the last first (each filter reads the row
// above as it was), with the filter of least estimated entropy per row.
void FilterRows(std::vector<uint8_t>& rows, int width, int height) {
  const int bytes = width * 4;
  const size_t stride = size_t(bytes) + 1;
  std::vector<unsigned char> line(static_cast<size_t>(bytes)), best(static_cast<size_t>(bytes));
  for (int y = height - 1; y >= 0; --y) {
    unsigned char* row = &rows[size_t(y) * stride + 1];
    const unsigned char* above = y > 0 ? row - stride : nullptr;
    int bestType = 0, bestEstimate = 0x7fffffff;
    for (int type = 0; type < 5; ++type) {
      FilterRow(row, above, bytes, type, line.data());
      int estimate = 0;
      for (unsigned char b : line) estimate += std::abs(static_cast<signed char>(b));
      if (estimate < bestEstimate) bestEstimate = estimate, bestType = type, best.swap(line);
    }
    std::copy(best.begin(), best.end(), row);
    row[-1] = static_cast<unsigned char>(bestType);
  }
}

}  // namespace

// The picture is encoded in memory and written at once or not at all
// (WriteFileAtomically): a full disk or any other failure leaves no cut-off
// file behind. The rows are filtered where they lie, so a big picture is held
// once, not twice.
bool WritePngRows(const std::string& path, int width, int height, std::vector<uint8_t>& rows,
                  std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  };
  if (width <= 0 || height <= 0 || rows.size() < (size_t(width) * 4 + 1) * size_t(height)) {
    if (error) *error = "no picture to write";
    return false;
  }
  FilterRows(rows, width, height);
  int zlen = 0;
  unsigned char* zlib = stbi_zlib_compress(rows.data(), int((size_t(width) * 4 + 1) * size_t(height)), &zlen,
                                           stbi_write_png_compression_level);
  if (!zlib || zlen <= 0) {
    std::free(zlib);
    return fail("the picture could not be encoded");
  }
  std::vector<unsigned char> png = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<unsigned char> header;
  PutBig32(header, uint32_t(width));
  PutBig32(header, uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, not interlaced
  PutChunk(png, "IHDR", header.data(), header.size());
  png.reserve(png.size() + size_t(zlen) + 24);
  PutChunk(png, "IDAT", zlib, size_t(zlen));
  std::free(zlib);
  PutChunk(png, "IEND", nullptr, 0);
  std::string why;
  return WriteFileAtomically(path, png.data(), png.size(), /*durable=*/false, &why) || fail(why);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  const size_t bytes = size_t(width) * 4;
  std::vector<uint8_t> rows((bytes + 1) * size_t(height));
  for (int y = 0; y < height; ++y) std::copy_n(&rgba[size_t(y) * bytes], bytes, &rows[size_t(y) * (bytes + 1) + 1]);
  return WritePngRows(path, width, height, rows, error);
}

}  // namespace tare::render
