// PNG files natively (libpng): the texture store's picture reader and the runners' screenshots.
#pragma once

#include <optional>
#include <string>

#include "platform/render/rgba_image.h"

namespace lr {

// Any PNG colour type is converted to RGBA8. On failure: nullopt, and `error` names the file.
std::optional<RgbaImage> readPng(const std::string& path, std::string& error);
// False on failure, with `error` naming the file.
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace lr
