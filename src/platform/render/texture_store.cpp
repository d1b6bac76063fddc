#include "platform/render/texture_store.h"

namespace lr {

TextureStore::TextureStore(std::string assetsDir, ErrorLog error)
    : assetsDir_(std::move(assetsDir)), error_(std::move(error)) {}

namespace {
size_t bytesOf(const RgbaImage* img) { return img ? img->pixels.size() : 0; }
}  // namespace

const RgbaImage* TextureStore::byPath(const std::string& path) {
  if (auto it = byPath_.find(path); it != byPath_.end()) {
    it->second.lastUse = frame_;
    return it->second.image.get();
  }
  const bool relative = !path.empty() && path.front() != '/';
  const std::string file = relative && !assetsDir_.empty() ? assetsDir_ + "/" + path : path;
  std::string why;
  File f{nullptr, frame_};
  if (auto read = readPng(file, why)) {
    f.image = std::make_unique<RgbaImage>(std::move(*read));
  } else if (error_) {
    error_("texture not loaded: " + why);
  }
  bytes_ += bytesOf(f.image.get());
  const RgbaImage* out = byPath_.emplace(path, std::move(f)).first->second.image.get();
  keepWithinBudget();
  return out;
}

void TextureStore::preload(const std::vector<std::string>& paths) {
  for (const std::string& p : paths)
    if (!p.empty()) byPath(p);
}

// Lets go of the least recently used pictures until the total is within the budget. Pictures
// of the current frame stay even over it: a scene that needs more than the budget still shows.
// Unreadable files keep their (empty) entry, so each is reported once.
void TextureStore::keepWithinBudget() {
  while (bytes_ > budget_) {
    auto oldest = byPath_.end();
    for (auto it = byPath_.begin(); it != byPath_.end(); ++it)
      if (it->second.image && it->second.lastUse < frame_ &&
          (oldest == byPath_.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest == byPath_.end()) return;
    bytes_ -= bytesOf(oldest->second.image.get());
    byPath_.erase(oldest);
  }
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
