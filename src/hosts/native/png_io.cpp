#include "hosts/native/png_io.h"

#include <png.h>

#include <cstring>

#include "platform/core/local_file.h"

namespace lr {

// libpng's simplified API reports errors through the png_image, so no setjmp crosses C++ frames.

std::optional<RgbaImage> readPng(const std::string& path, std::string& error) {
  const FileRead file = readLocalFile(path, kPictureFile);
  if (!file) {
    error = file.error;
    return std::nullopt;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.bytes.data(), file.bytes.size())) {
    error = path + ": " + png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  // Pictures larger than this are not textures of this game; refusing them keeps a broken
  // or hostile file from asking for gigabytes.
  constexpr png_uint_32 kMaxSide = 8192;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    error = path + ": picture size " + std::to_string(png.width) + " x " + std::to_string(png.height) +
            " is out of range";
    png_image_free(&png);
    return std::nullopt;
  }
  RgbaImage img(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
    error = path + ": " + png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return img;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    error = path + ": nothing to write (empty picture)";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png.flags = PNG_IMAGE_FLAG_FAST;  // screenshots: quick to write matters more than size
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace lr
