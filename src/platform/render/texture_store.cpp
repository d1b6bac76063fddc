#include "platform/render/texture_store.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace lr {

TextureStore::TextureStore(PictureReader read, std::string assetsDir, ErrorLog error)
    : read_(std::move(read)), assetsDir_(std::move(assetsDir)), error_(std::move(error)) {}

namespace {
size_t bytesOf(const RgbaImage* img) { return img ? img->pixels.size() : 0; }
}  // namespace

// One thread reading queued files in order. A file is in exactly one of: the queue, being
// read, or read and waiting to be taken.
class TextureStore::Reader {
 public:
  explicit Reader(const TextureStore& store) : store_(store), thread_([this] { run(); }) {}
  ~Reader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void add(const std::vector<std::string>& paths, const std::unordered_map<std::string, File>& kept) {
    {
      std::lock_guard lock(mutex_);
      for (const std::string& p : paths)
        if (!p.empty() && !kept.contains(p) && p != busy_ && !done_.contains(p) &&
            std::find(queue_.begin(), queue_.end(), p) == queue_.end())
          queue_.push_back(p);
    }
    changed_.notify_all();
  }

  // The file if this thread has it or is reading it (then waits for it); false when it is only
  // queued (it leaves the queue: the caller reads it) or unknown.
  bool claim(const std::string& path, Read& out) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return busy_ != path; });
    if (auto it = done_.find(path); it != done_.end()) {
      out = std::move(it->second);
      done_.erase(it);
      return true;
    }
    if (auto it = std::find(queue_.begin(), queue_.end(), path); it != queue_.end()) queue_.erase(it);
    return false;
  }

  std::vector<std::pair<std::string, Read>> takeDone() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, Read>> out;
    for (auto& [path, read] : done_) out.emplace_back(path, std::move(read));
    done_.clear();
    return out;
  }

 private:
  void run() {
#ifdef __linux__
    // Reading ahead must not slow the frames being drawn meanwhile: this thread yields the
    // processor to them (on Linux each thread has its own nice value).
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      busy_ = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      Read read = store_.readFile(busy_);
      lock.lock();
      done_.emplace(std::move(busy_), std::move(read));
      busy_.clear();
      changed_.notify_all();
    }
  }

  const TextureStore& store_;  // for readFile, which touches nothing that changes
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::string busy_;
  std::unordered_map<std::string, Read> done_;
  bool stop_ = false;
  std::thread thread_;
};

TextureStore::~TextureStore() = default;

TextureStore::Read TextureStore::readFile(const std::string& path) const {
  const bool relative = !path.empty() && path.front() != '/';
  const std::string file = relative && !assetsDir_.empty() ? assetsDir_ + "/" + path : path;
  Read r;
  if (auto read = read_(file, r.error)) r.image = std::make_unique<RgbaImage>(std::move(*read));
  else r.arriving = arriving_ && arriving_(file);
  return r;
}

void TextureStore::take(const std::string& path, Read read, uint64_t lastUse) {
  if (!read.image && !read.arriving && error_) error_("texture not loaded: " + read.error);
  const size_t bytes = bytesOf(read.image.get());
  bytes_ += bytes;
  const uint64_t retryAt = read.arriving ? frame_ + kRetryFrames : 0;
  byPath_.insert_or_assign(path, File{.image = std::move(read.image), .bytes = bytes, .lastUse = lastUse, .retryAt = retryAt});
  keepWithinBudget();
}

void TextureStore::beginFrame() {
  if (std::exchange(sameFrame_, false)) return;
  ++frame_;
  if (!reader_) return;
  // Read ahead of need: as if last used in the frame before, so they go before this frame's.
  for (auto& [path, read] : reader_->takeDone()) take(path, std::move(read), frame_ - 1);
}

const RgbaImage* TextureStore::byPath(const std::string& path) {
  if (auto it = byPath_.find(path); it != byPath_.end()) {
    File& f = it->second;
    f.lastUse = frame_;
    if (!f.retryAt || frame_ < f.retryAt) return f.image.get();
    byPath_.erase(it);  // it was on its way: read it again
  }
  Read read;
  if (!reader_ || !reader_->claim(path, read)) read = readFile(path);
  take(path, std::move(read), frame_);
  auto it = byPath_.find(path);
  return it == byPath_.end() ? nullptr : it->second.image.get();
}

TextureStore::Ahead TextureStore::ahead(const std::string& path) {
  Ahead out;
  if (auto it = byPath_.find(path); it != byPath_.end()) {
    File& f = it->second;
    if (!f.retryAt || frame_ < f.retryAt) {
      f.lastUse = std::max(f.lastUse, frame_ - 1);
      out.image = f.image.get();
      out.arriving = f.retryAt != 0;
      return out;
    }
    byPath_.erase(it);  // it was on its way: read it again
  }
  Read read;
  if (!reader_ || !reader_->claim(path, read)) read = readFile(path);
  out.read = true;
  take(path, std::move(read), frame_ - 1);
  if (auto it = byPath_.find(path); it != byPath_.end()) {
    out.image = it->second.image.get();
    out.arriving = it->second.retryAt != 0;
  }
  return out;
}

void TextureStore::preload(const std::vector<std::string>& paths) {
#ifdef __EMSCRIPTEN__
  for (const std::string& p : paths)  // no threads in the browser build
    if (!p.empty()) byPath(p);
#else
  if (!reader_) reader_ = std::make_unique<Reader>(*this);
  reader_->add(paths, byPath_);
#endif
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
    letGo(oldest);
  }
}

void TextureStore::letGo(std::unordered_map<std::string, File>::iterator it) {
  if (release_) release_(*it->second.image);
  bytes_ -= it->second.bytes;
  if (it->second.pixelsGone) bytesGone_ -= it->second.bytes;
  byPath_.erase(it);
}

// A linear search, once for each picture that reaches the GPU.
void TextureStore::letPixelsGo(const RgbaImage& image) {
  for (auto& [path, f] : byPath_) {
    if (f.image.get() != &image) continue;
    if (f.pixelsGone) return;
    f.pixelsGone = true;
    bytesGone_ += f.bytes;
    std::vector<uint8_t>().swap(f.image->pixels);
    return;
  }
}

void TextureStore::refill(const std::function<void(RgbaImage&)>& fill) {
  for (auto& [path, f] : byPath_) {
    if (!f.pixelsGone) continue;
    f.image->pixels.resize(f.bytes);
    fill(*f.image);
    f.pixelsGone = false;
    bytesGone_ -= f.bytes;
  }
}

void TextureStore::dropPixelless() {
  for (auto it = byPath_.begin(); it != byPath_.end();) {
    auto next = std::next(it);
    if (it->second.pixelsGone) letGo(it);
    it = next;
  }
}

bool TextureStore::put(unsigned id, RgbaImage image) {
  const bool sized = image.width > 0 && image.height > 0 &&
                     image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (id == 0 || !sized) return false;
  if (auto it = byId_.find(id); it != byId_.end() && release_) release_(it->second);
  byId_[id] = std::move(image);
  return true;
}

void TextureStore::drop(unsigned id) {
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  if (release_) release_(it->second);
  byId_.erase(it);
}

const RgbaImage* TextureStore::byId(unsigned id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &it->second;
}

}  // namespace lr
