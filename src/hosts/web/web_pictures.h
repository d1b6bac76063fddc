// The web build's image decoder: the page decodes the game's pictures with the browser
// (fetch, createImageBitmap, a canvas) and hands each one over by its path; readWebPicture
// (the texture store's picture reader) then takes those pixels. The page keeps the fetched
// files, not their pixels: it hands over the first scene's pictures before the game starts
// and any other when the game asks for it, which is when the texture store first reads it
// (or reads it again after letting it go). The page first names every picture it is
// fetching, so a read of one that is not there yet is known to be early rather than wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/render/rgba_image.h"

namespace lr {
// The picture the page handed over for `path`, which it no longer keeps. For one it has not
// handed over: nullopt, with `error` set, and the page is asked for it if it has it.
std::optional<RgbaImage> readWebPicture(const std::string& path, std::string& error);
// Whether the page is fetching the picture file `path` or has it (for TextureStore::setArriving).
bool webPictureArriving(const std::string& path);
}  // namespace lr

extern "C" {
// A picture of `width` x `height` for the picture file `path`: the page writes its RGBA8
// pixels (straight alpha, rows top to bottom) at the address returned (null when the size is
// not one). Called from the page.
uint8_t* lr_web_put_picture(const char* path, int width, int height);
// The page is fetching the picture file `path`.
void lr_web_picture_coming(const char* path);
// The picture file `path` could not be fetched or decoded: it will not come.
void lr_web_picture_failed(const char* path);
}
