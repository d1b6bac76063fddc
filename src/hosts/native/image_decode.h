// Downloaded pictures: PNG or JPEG bytes from memory to RGBA8, with a size limit checked
// from the header before any pixel memory is taken, a budget for the decoder's work (JPEG
// scans), and pictures reduced to the size they are used at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/render/rgba_image.h"

namespace lr {

struct DecodeLimits {
  int maxSide = 4096;   // pixels, each side: a larger picture is refused
  int fitSide = 4096;   // pixels, each side: a larger picture is reduced to fit (aspect kept)
  int maxScans = 64;    // a progressive JPEG costs a pass over its coefficients per scan
};

// The format is told by the first bytes, not by the address. Nullopt, with `error` set, for
// anything else, a broken file, a side of 0 or over the limit, or work over the budget.
std::optional<RgbaImage> decodeImage(std::string_view bytes, const DecodeLimits& limits, std::string& error);

// `image` reduced by a whole factor, averaging each block (weighted by alpha), so that no
// side is over `fitSide`; as it is when it fits.
RgbaImage reduceToFit(RgbaImage image, int fitSide);

}  // namespace lr
