// The pictures the renderer samples: PNG files read by path and kept while there is room, and
// pictures handed over at run time (downloaded images) under numeric ids.
//
// Files are kept within a memory budget: when a newly read file takes the total over it, the
// pictures unused for longest are let go (never one used in the current frame), and read
// again should they show once more. Scene loads preload their pictures on a reading thread, so
// that is rare: a picture that is asked for before the thread has read it is read (or waited
// for) on the spot.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/rgba_image.h"

namespace lr {

class TextureStore {
 public:
  using ErrorLog = std::function<void(std::string_view)>;
  // Reads one picture file; the host layer supplies it (libpng natively, the pictures the
  // page fetched in the browser). On failure: nullopt, with `error` naming the file. It is
  // called on the reading thread too.
  using PictureReader = std::function<std::optional<RgbaImage>(const std::string& path, std::string& error)>;

  // Relative paths are read under `assetsDir`. A file that cannot be read is reported to
  // `error` once and drawn as its sprite's flat shape from then on.
  explicit TextureStore(PictureReader read, std::string assetsDir = {}, ErrorLog error = {});
  // Says whether a file that cannot be read yet is still on its way (the web page fetches
  // pictures while the game runs; it is given the file name as the picture reader gets it). Such a file
  // is not reported: it is drawn as its flat shape and read again on use every kRetryFrames
  // frames, until it arrives or is no longer on its way (then it is reported once, as any
  // unreadable file). Without it an unreadable file is never read again. Set it before the
  // first preload: the reading thread asks it too.
  using Arriving = std::function<bool(const std::string& file)>;
  void setArriving(Arriving arriving) { arriving_ = std::move(arriving); }
  static constexpr uint64_t kRetryFrames = 6;
  // Called with a picture just before the store lets it go (over the budget, or replaced under
  // its id; not when the store itself goes), so a renderer can drop what it made from it.
  using Release = std::function<void(const RgbaImage&)>;
  void setRelease(Release release) { release_ = std::move(release); }
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  static constexpr size_t kDefaultBudget = size_t{24} << 20;  // bytes of decoded files
  void setBudget(size_t bytes) { budget_ = bytes; }
  // Starts a frame: pictures used from now on are the frame's and are not let go in it; files
  // the reading thread has finished are taken in.
  void beginFrame();
  // The next beginFrame() starts no new frame: a second renderer draws the same one (to compare
  // the two), and sees the pictures the first saw, none read again.
  void sameFrameNext() { sameFrame_ = true; }
  // Null when the file cannot be read. The pointer stays good until the next beginFrame().
  const RgbaImage* byPath(const std::string& path);
  // Has the files read in the background, so that they do not stall the frame they first show in.
  void preload(const std::vector<std::string>& paths);
  // Reads the file now, ahead of its use, where there is no reading thread (the browser
  // build spreads such reads over frames). It is kept as if last used in the frame before,
  // so over the budget it goes before any picture of this frame; it may go at once (no image
  // then, and the file is read again on use). `image` stays good until the next beginFrame().
  struct Ahead {
    const RgbaImage* image = nullptr;  // null: not kept, unreadable, or not there yet
    bool read = false;                 // the file was read now (rather than already kept)
    bool arriving = false;             // on its way (see setArriving): try again later
  };
  Ahead ahead(const std::string& path);
  // Bytes of the files kept, their pixels here or (let go, below) on the GPU.
  size_t bytesKept() const { return bytes_; }
  // The renderer has the file's picture on the GPU: its pixels here are let go. The picture
  // keeps its size and its place in the budget (as GPU memory) until the store lets it go.
  // Nothing for a picture that is not a kept file.
  void letPixelsGo(const RgbaImage& image);
  // Bytes of pixels kept here (bytesKept less those let go).
  size_t pixelBytesKept() const { return bytes_ - bytesGone_; }
  // Gives the pictures whose pixels went their pixels back from `fill`, which makes them from
  // the GPU's copy (for a check that draws a frame with the software renderer too).
  void refill(const std::function<void(RgbaImage&)>& fill);
  // Lets go of the pictures whose pixels went (their GPU copies went with a lost context), so
  // that they are read again on use.
  void dropPixelless();
  // Replaces any picture under `id`. False (and nothing kept) for id 0, which means "none",
  // and for a picture whose pixel buffer does not match its size.
  bool put(unsigned id, RgbaImage image);
  const RgbaImage* byId(unsigned id) const;
  // Lets the picture under `id` go (Release is called); nothing when there is none.
  void drop(unsigned id);

 private:
  PictureReader read_;
  std::string assetsDir_;
  ErrorLog error_;
  Arriving arriving_;
  Release release_;
  struct File {
    std::unique_ptr<RgbaImage> image;  // null: unreadable
    size_t bytes = 0;                  // of its pixels, while here or let go
    bool pixelsGone = false;           // let go: on the GPU only
    uint64_t lastUse = 0;             // frame
    uint64_t retryAt = 0;             // on its way: the frame from which it is read again
  };
  struct Read {
    std::unique_ptr<RgbaImage> image;
    std::string error;
    bool arriving = false;
  };
  class Reader;  // the reading thread
  Read readFile(const std::string& path) const;
  void take(const std::string& path, Read read, uint64_t lastUse);
  void keepWithinBudget();
  void letGo(std::unordered_map<std::string, File>::iterator it);

  std::unordered_map<std::string, File> byPath_;
  size_t budget_ = kDefaultBudget, bytes_ = 0, bytesGone_ = 0;
  uint64_t frame_ = 1;
  bool sameFrame_ = false;
  std::unordered_map<unsigned, RgbaImage> byId_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace lr
