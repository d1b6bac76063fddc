#include "hosts/web/web_pictures.h"

#include <emscripten/emscripten.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/rgba_image.h"

// The page decodes the file it keeps for `path` and hands it over (lr_web_put_picture).
EM_JS(void, lr_js_want_picture, (const char* path), { LR.wantPicture(UTF8ToString(path)); });

namespace lr {

namespace {

// Handed over by the page and not yet taken by the texture store.
std::unordered_map<std::string, RgbaImage>& handed() {
  static std::unordered_map<std::string, RgbaImage> byPath;
  return byPath;
}

// Named by the page as fetched or on their way, and not failed.
std::unordered_set<std::string>& known() {
  static std::unordered_set<std::string> paths;
  return paths;
}

// Pictures larger than this a side are none the page hands over (the GPU's limit is lower).
constexpr int kMaxSide = 16384;

}  // namespace

std::optional<RgbaImage> readWebPicture(const std::string& path, std::string& error) {
  if (auto node = handed().extract(path)) return std::move(node.mapped());
  if (!known().contains(path)) {
    error = path + ": not among the pictures the page loaded";
    return std::nullopt;
  }
  error = path + ": not decoded yet";
  lr_js_want_picture(path.c_str());
  return std::nullopt;
}

bool webPictureArriving(const std::string& path) { return known().contains(path); }

}  // namespace lr

extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* lr_web_put_picture(const char* path, int width, int height) {
  if (!path || width <= 0 || height <= 0 || width > lr::kMaxSide || height > lr::kMaxSide) return nullptr;
  lr::known().insert(path);
  lr::RgbaImage& img = lr::handed()[path] = lr::RgbaImage(width, height);
  return img.pixels.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void lr_web_picture_coming(const char* path) {
  if (path) lr::known().insert(path);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lr_web_picture_failed(const char* path) {
  if (!path) return;
  lr::known().erase(path);
  lr::handed().erase(path);
}
