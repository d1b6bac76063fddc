#include "platform/analytics/event_file.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/core/local_file.h"
#include "platform/core/prefs_file.h"

namespace lr {

namespace fs = std::filesystem;

namespace {
// The system's words for an errno value; safe on any thread, unlike strerror.
std::string reason(int err) {
  return err ? std::error_code(err, std::generic_category()).message() : "the write failed";
}
}  // namespace

std::string EventFile::defaultPath() {
  const std::string prefs = PrefsFile::defaultPath();  // the same data folder
  if (prefs.empty()) return {};
  return (fs::path(prefs).parent_path() / "analytics.jsonl").string();
}

void EventFile::open() {
  tried_ = true;
  std::string refused;
  if (!path_.empty()) {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    // Appends; read only for its last byte. A FIFO in its place is refused, so no write can
    // block the writer forever.
    const int fd = openLocalFileToAppend(path_, refused);
    if (fd >= 0 && !(file_ = ::fdopen(fd, "a+b"))) ::close(fd);
  }
  if (!file_) {
    // The refusal names the file itself.
    const std::string what = path_.empty() ? path_ + ": no data folder" : !refused.empty() ? refused : path_ + ": " + reason(errno);
    if (error_) error_("analytics: cannot write the event file " + what);
    return;
  }
  // A line cut off by an earlier run (a full disk, a crash mid-write) is ended first, so this
  // run's first line does not run into it.
  const bool cutOff = std::fseek(file_, -1, SEEK_END) == 0 && std::fgetc(file_) != '\n';
  std::fseek(file_, 0, SEEK_END);  // between reading and writing, as stdio asks
  if (cutOff) std::fputc('\n', file_);
  writer_ = std::thread([this] { run(); });
}

EventFile::~EventFile() {
  if (!file_) return;
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  wake_.notify_one();
  writer_.join();
  failed();  // the last batch may have failed too
  std::fclose(file_);
}

bool EventFile::failed() {
  std::string why;
  {
    std::lock_guard lock(m_);
    if (writeError_.empty()) return false;
    if (reported_) return true;
    reported_ = true;
    why = writeError_;
  }
  if (error_) error_("analytics: cannot write the event file " + path_ + ": " + why + "; later events are dropped");
  return true;
}

void EventFile::add(std::string line) {
  if (!tried_) open();
  if (!file_ || failed()) return;
  {
    std::lock_guard lock(m_);
    queued_.push_back(std::move(line));
  }
  wake_.notify_one();
}

void EventFile::run() {
  std::vector<std::string> batch;
  for (;;) {
    bool last = false;
    {
      std::unique_lock lock(m_);
      wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
      batch.swap(queued_);
      last = stop_;
    }
    bool ok = true;
    for (size_t i = 0; i < batch.size() && ok; ++i)
      ok = std::fwrite(batch[i].data(), 1, batch[i].size(), file_) == batch[i].size() && std::fputc('\n', file_) != EOF;
    batch.clear();
    // Each batch reaches the system at once, so a crash later loses nothing already added.
    if (ok) ok = std::fflush(file_) == 0;
    if (!ok) {
      const int err = errno;
      std::clearerr(file_);
      std::lock_guard lock(m_);
      writeError_ = reason(err);
      queued_.clear();
      return;
    }
    if (last) return;
  }
}

}  // namespace lr
