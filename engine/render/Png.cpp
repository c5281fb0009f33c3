// PNG output for captures, through stb_image_write (the one definition of
// its implementation in the program).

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

// The picture is encoded in memory and written at once or not at all
// (WriteFileAtomically): a full disk or any other failure leaves no cut-off
// file behind.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  };
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &size);
  if (!png || size <= 0) {
    std::free(png);
    return fail("the picture could not be encoded");
  }
  std::string why;
  const bool ok = WriteFileAtomically(path, png, size_t(size), /*durable=*/false, &why);
  std::free(png);
  return ok || fail(why);
}

}  // namespace tare::render
