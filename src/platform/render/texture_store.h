// The pictures the renderer samples: PNG files read once by path and kept, and pictures
// handed over at run time (downloaded images) under numeric ids.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/png_io.h"

namespace lr {

class TextureStore {
 public:
  using ErrorLog = std::function<void(std::string_view)>;

  // Relative paths are read under `assetsDir`. A file that cannot be read is reported to
  // `error` once and drawn as its sprite's flat shape from then on.
  explicit TextureStore(std::string assetsDir = {}, ErrorLog error = {});

  // Null when the file cannot be read.
  const RgbaImage* byPath(const std::string& path);
  // Replaces any picture under `id`. False (and nothing kept) for id 0, which means "none",
  // and for a picture whose pixel buffer does not match its size.
  bool put(unsigned id, RgbaImage image);
  const RgbaImage* byId(unsigned id) const;

 private:
  std::string assetsDir_;
  ErrorLog error_;
  std::unordered_map<std::string, std::unique_ptr<RgbaImage>> byPath_;  // null: unreadable
  std::unordered_map<unsigned, RgbaImage> byId_;
};

}  // namespace lr
