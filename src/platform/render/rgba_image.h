// RGBA8 pictures: what the texture store keeps, the renderers draw and the decoders make.
#pragma once

#include <cstdint>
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

}  // namespace lr
