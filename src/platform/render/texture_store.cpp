#include "platform/render/texture_store.h"

namespace lr {

TextureStore::TextureStore(std::string assetsDir, ErrorLog error)
    : assetsDir_(std::move(assetsDir)), error_(std::move(error)) {}

const RgbaImage* TextureStore::byPath(const std::string& path) {
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second.get();
  const bool relative = !path.empty() && path.front() != '/';
  const std::string file = relative && !assetsDir_.empty() ? assetsDir_ + "/" + path : path;
  std::string why;
  std::unique_ptr<RgbaImage> img;
  if (auto read = readPng(file, why)) {
    img = std::make_unique<RgbaImage>(std::move(*read));
  } else if (error_) {
    error_("texture not loaded: " + why);
  }
  return byPath_.emplace(path, std::move(img)).first->second.get();
}

bool TextureStore::put(unsigned id, RgbaImage image) {
  const bool sized = image.width > 0 && image.height > 0 &&
                     image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (id == 0 || !sized) return false;
  byId_[id] = std::move(image);
  return true;
}

const RgbaImage* TextureStore::byId(unsigned id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &it->second;
}

}  // namespace lr
