// The web build's image decoder: the page decodes the game's pictures with the browser
// (fetch, createImageBitmap, a canvas) and hands each one over by its path; readWebPicture
// (the texture store's picture reader) then returns those pixels. Most arrive while the game already runs: the page
// first names every picture it is fetching, so a read of one that is not there yet is known
// to be early rather than wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/render/rgba_image.h"

namespace lr {
// The picture the page handed over for `path`, a copy; nullopt, with `error` set, for one it did not.
std::optional<RgbaImage> readWebPicture(const std::string& path, std::string& error);
// Whether the page is still fetching the picture file `path` (for TextureStore::setArriving).
bool webPictureArriving(const std::string& path);
}  // namespace lr

extern "C" {
// Takes a copy of `width` x `height` RGBA8 pixels (straight alpha, rows top to bottom) for
// the picture file `path`. Called from the page.
void lr_web_put_picture(const char* path, int width, int height, const uint8_t* rgba);
// The page is fetching the picture file `path`.
void lr_web_picture_coming(const char* path);
// The picture file `path` could not be fetched or decoded: it will not come.
void lr_web_picture_failed(const char* path);
}
