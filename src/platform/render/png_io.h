// RGBA8 pictures and their PNG files: textures read from the asset folder, screenshots
// written by the headless runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lr {

// Rows top to bottom, four bytes a pixel (r, g, b, a), alpha not premultiplied.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {}
  uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4; }
  const uint8_t* at(int x, int y) const {
    return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
  }
};

// Any PNG colour type is converted to RGBA8. On failure: nullopt, and `error` names the file.
std::optional<RgbaImage> readPng(const std::string& path, std::string& error);
// False on failure, with `error` naming the file.
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace lr
