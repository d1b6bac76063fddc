// Downloaded pictures: PNG or JPEG bytes from memory to RGBA8, with a size limit checked
// from the header before any pixel memory is taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/render/png_io.h"

namespace lr {

// The format is told by the first bytes, not by the address. Nullopt, with `error` set, for
// anything else, a broken file, or a side of 0 or over `maxSide` pixels.
std::optional<RgbaImage> decodeImage(std::string_view bytes, int maxSide, std::string& error);

}  // namespace lr
