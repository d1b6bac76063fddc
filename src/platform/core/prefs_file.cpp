#include "platform/core/prefs_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace lr {

namespace fs = std::filesystem;

std::string PrefsFile::defaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (base / "laptop-rescue" / "prefs.json").string();
}

FileRead PrefsFile::read() const { return readLocalFile(path_, kPrefsFile); }

bool PrefsFile::write(std::string_view contents) {
  if (path_.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
  const std::string tmp = path_ + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t want = contents.size();
  if (failAfter_ && *failAfter_ < want) want = *failAfter_;
  size_t done = 0;
  while (done < want) {
    const ssize_t n = ::write(fd, contents.data() + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool complete = done == contents.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!complete) {
    // A cut-off write never replaces the file; the partial copy is left for nothing to read.
    ::unlink(tmp.c_str());
    return false;
  }
  return ::rename(tmp.c_str(), path_.c_str()) == 0;
}

void PrefsFile::preserveCorrupt() {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path_, ec))) return;
  std::string target = path_ + ".corrupt";
  for (int i = 1; fs::exists(fs::symlink_status(target, ec)) && i < 100; ++i)
    target = path_ + ".corrupt." + std::to_string(i);
  if (fs::exists(fs::symlink_status(target, ec))) return;
  // Moved, not copied: a link, a FIFO or a file of any size goes aside whole and at once.
  fs::rename(path_, target, ec);
}

}  // namespace lr
