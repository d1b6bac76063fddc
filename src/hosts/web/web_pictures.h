// The web build's image decoder: the page decodes the game's pictures with the browser
// (fetch, createImageBitmap, a canvas) before the game starts and hands each one over by
// its path; readPng (png_io.h) then returns those pixels.
#pragma once

#include <cstdint>

extern "C" {
// Takes a copy of `width` x `height` RGBA8 pixels (straight alpha, rows top to bottom) for
// the picture file `path`. Called from the page.
void lr_web_put_picture(const char* path, int width, int height, const uint8_t* rgba);
}
