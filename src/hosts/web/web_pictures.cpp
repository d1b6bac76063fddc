#include "hosts/web/web_pictures.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/rgba_image.h"

namespace lr {

namespace {

std::unordered_map<std::string, RgbaImage>& pictures() {
  static std::unordered_map<std::string, RgbaImage> byPath;
  return byPath;
}

std::unordered_set<std::string>& coming() {
  static std::unordered_set<std::string> paths;
  return paths;
}

}  // namespace

// A copy: the texture store may let a picture go and read it again later.
std::optional<RgbaImage> readWebPicture(const std::string& path, std::string& error) {
  auto it = pictures().find(path);
  if (it == pictures().end()) {
    error = path + ": not among the pictures the page loaded";
    return std::nullopt;
  }
  return it->second;
}

bool webPictureArriving(const std::string& path) { return coming().contains(path); }

}  // namespace lr

extern "C" EMSCRIPTEN_KEEPALIVE void lr_web_put_picture(const char* path, int width, int height, const uint8_t* rgba) {
  if (!path || width <= 0 || height <= 0 || !rgba) return;
  lr::RgbaImage img(width, height);
  std::copy_n(rgba, img.pixels.size(), img.pixels.begin());
  lr::coming().erase(path);
  lr::pictures()[path] = std::move(img);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lr_web_picture_coming(const char* path) {
  if (path && !lr::pictures().contains(path)) lr::coming().insert(path);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lr_web_picture_failed(const char* path) {
  if (path) lr::coming().erase(path);
}
