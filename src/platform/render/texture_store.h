// The pictures the renderer samples: PNG files read by path and kept while there is room, and
// pictures handed over at run time (downloaded images) under numeric ids.
//
// Files are kept within a memory budget: when a newly read file takes the total over it, the
// pictures unused for longest are let go (never one used in the current frame), and read
// again should they show once more. Scene loads preload their pictures, so that is rare.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/png_io.h"

namespace lr {

class TextureStore {
 public:
  using ErrorLog = std::function<void(std::string_view)>;

  // Relative paths are read under `assetsDir`. A file that cannot be read is reported to
  // `error` once and drawn as its sprite's flat shape from then on.
  explicit TextureStore(std::string assetsDir = {}, ErrorLog error = {});

  static constexpr size_t kDefaultBudget = size_t{24} << 20;  // bytes of decoded files
  void setBudget(size_t bytes) { budget_ = bytes; }
  // Starts a frame: pictures used from now on are the frame's and are not let go in it.
  void beginFrame() { ++frame_; }
  // Null when the file cannot be read. The pointer stays good until the next beginFrame().
  const RgbaImage* byPath(const std::string& path);
  // Reads the files now (those already kept count as used), so that they do not stall a later frame.
  void preload(const std::vector<std::string>& paths);
  size_t bytesKept() const { return bytes_; }
  // Replaces any picture under `id`. False (and nothing kept) for id 0, which means "none",
  // and for a picture whose pixel buffer does not match its size.
  bool put(unsigned id, RgbaImage image);
  const RgbaImage* byId(unsigned id) const;

 private:
  std::string assetsDir_;
  ErrorLog error_;
  struct File {
    std::unique_ptr<RgbaImage> image;  // null: unreadable
    uint64_t lastUse = 0;             // frame
  };
  void keepWithinBudget();

  std::unordered_map<std::string, File> byPath_;
  size_t budget_ = kDefaultBudget, bytes_ = 0;
  uint64_t frame_ = 1;
  std::unordered_map<unsigned, RgbaImage> byId_;
};

}  // namespace lr
