/*
 * Reads a PNG into memory as four-channel pixels, and captures a renderer by having it write a
 * temporary PNG, which goes through the same loader and is then deleted.
 */
#include "tests/support/Picture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/Render.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace tare::test {

Picture LoadPicture(const std::string& path) {
  Picture p;
  int n = 0;
  // Asking for 4 channels gives a buffer of w * h * 4 bytes whatever the file holds; n only
  // receives the file's own channel count.
  unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 4);
  if (!data) return Picture{};
  p.rgba.assign(data, data + size_t(p.w) * size_t(p.h) * 4);
  stbi_image_free(data);
  return p;
}

Picture CapturePicture(Renderer& renderer, const std::string& tag) {
  // The process id keeps test processes running side by side from overwriting each other's
  // capture.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tare_" + tag + "_" + std::to_string(::getpid()) + ".png"))
          .string();
  std::string error;
  EXPECT_TRUE(renderer.Capture(path, &error)) << error;
  Picture p = LoadPicture(path);
  std::remove(path.c_str());
  return p;
}

}  // namespace tare::test
