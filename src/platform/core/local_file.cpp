#include "platform/core/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace lr {

namespace {

// The system's words for an errno value; safe on any thread, unlike strerror.
std::string reason(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string tooLarge(const std::string& path, const FileKind& kind) {
  return path + ": larger than " + sizeText(kind.limit) + ", the limit for a " + kind.name;
}

// Opens without blocking and checks what the path is; -1 with `out.error` set when it is
// refused. `size` is the size the system reports.
int openChecked(const std::string& path, int flags, mode_t mode, const FileKind* kind, FileRead& out, off_t& size,
                bool devicesToo = false) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    const int err = errno;
    out.missing = err == ENOENT;
    out.error = path + (out.missing ? ": no such file" : ": cannot open the file (" + reason(err) + ")");
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (devicesToo && S_ISCHR(st.st_mode)))) {
    out.error = path + ": not a regular file";
    ::close(fd);
    return -1;
  }
  if (kind && static_cast<unsigned long long>(st.st_size) > kind->limit) {
    out.error = tooLarge(path, *kind);
    ::close(fd);
    return -1;
  }
  // Regular files never block; the flag only kept the open itself from waiting.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = st.st_size;
  return fd;
}

}  // namespace

std::string sizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (size_t{1} << 10) && bytes % (size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

FileRead readLocalFile(const std::string& path, const FileKind& kind) {
  FileRead out;
  off_t size = 0;
  const int fd = openChecked(path, O_RDONLY, 0, &kind, out, size);
  if (fd < 0) return out;
  // Read to one byte past the limit: a file that grew since fstat is refused, not followed.
  out.bytes.resize(static_cast<size_t>(size) + 1);
  size_t done = 0;
  for (;;) {
    if (done == out.bytes.size()) {
      if (out.bytes.size() > kind.limit) break;
      out.bytes.resize(std::min(kind.limit + 1, out.bytes.size() * 2));
    }
    const ssize_t n = ::read(fd, out.bytes.data() + done, out.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = path + ": cannot read the file (" + reason(errno) + ")";
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (out.error.empty() && done > kind.limit) out.error = tooLarge(path, kind);
  if (out.error.empty())
    out.bytes.resize(done);
  else
    out.bytes = std::string();
  return out;
}

int openLocalFile(const std::string& path, const FileKind& kind, std::string& error) {
  FileRead out;
  off_t size = 0;
  const int fd = openChecked(path, O_RDONLY, 0, &kind, out, size);
  error = std::move(out.error);
  return fd;
}

int openLocalFileToAppend(const std::string& path, std::string& error) {
  FileRead out;
  off_t size = 0;
  const int fd = openChecked(path, O_RDWR | O_CREAT | O_APPEND, 0600, nullptr, out, size, true);
  error = std::move(out.error);
  return fd;
}

}  // namespace lr
