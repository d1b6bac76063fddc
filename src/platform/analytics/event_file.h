// The analytics event file: JSON lines appended to a file in the user's data folder by a
// writer thread, so adding a line never waits for the disk. The file is opened at the first
// line (a run that reports nothing leaves no file). Lines added before the file is closed
// are all written: the destructor writes what is queued and flushes. A file that ends in a
// line cut off (by a full disk or a crash) gets that line ended before the first new one. A
// write that fails (a full disk) ends the writer: the failure is reported once, on the thread
// that adds lines, and every later line is dropped, so nothing piles up and nothing waits.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lr {

class EventFile {
 public:
  // $XDG_DATA_HOME/laptop-rescue/analytics.jsonl, else under ~/.local/share; empty when
  // neither variable is set.
  static std::string defaultPath();

  // The folder is made when missing. A file that cannot be opened or written is reported once
  // through `error` (from add() or the destructor, never from the writer thread) and every
  // line from then on is dropped.
  explicit EventFile(std::string path, std::function<void(std::string_view)> error = {})
      : path_(std::move(path)), error_(std::move(error)) {}
  ~EventFile();
  EventFile(const EventFile&) = delete;
  EventFile& operator=(const EventFile&) = delete;

  void add(std::string line);

 private:
  void open();
  void run();
  // Reports a failure of the writer once it has happened; true when lines are to be dropped.
  bool failed();

  std::string path_;
  std::function<void(std::string_view)> error_;
  bool tried_ = false;
  std::FILE* file_ = nullptr;
  std::mutex m_;
  std::condition_variable wake_;
  std::vector<std::string> queued_;
  bool stop_ = false;
  std::string writeError_;  // set by the writer when a write fails; it ends then
  bool reported_ = false;
  std::thread writer_;
};

}  // namespace lr
