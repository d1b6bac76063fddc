#include "platform/analytics/event_file.h"

#include <filesystem>

#include "platform/core/prefs_file.h"

namespace lr {

namespace fs = std::filesystem;

std::string EventFile::defaultPath() {
  const std::string prefs = PrefsFile::defaultPath();  // the same data folder
  if (prefs.empty()) return {};
  return (fs::path(prefs).parent_path() / "analytics.jsonl").string();
}

void EventFile::open() {
  tried_ = true;
  if (!path_.empty()) {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    file_ = std::fopen(path_.c_str(), "ab");
  }
  if (!file_) {
    if (error_) error_("analytics: cannot write the event file " + path_);
    return;
  }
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
  std::fclose(file_);
}

void EventFile::add(std::string line) {
  if (!tried_) open();
  if (!file_) return;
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
    for (const std::string& line : batch) {
      std::fwrite(line.data(), 1, line.size(), file_);
      std::fputc('\n', file_);
    }
    batch.clear();
    // Each batch reaches the system at once, so a crash later loses nothing already added.
    std::fflush(file_);
    if (last) return;
  }
}

}  // namespace lr
