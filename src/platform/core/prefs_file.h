// The preferences file of a desktop or phone host: a small JSON file in the user's data
// folder ($XDG_DATA_HOME/laptop-rescue/prefs.json, else ~/.local/share/laptop-rescue/),
// replaced atomically (written beside it, flushed, renamed over it) so a write cut off at
// any byte leaves the previous file whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/local_file.h"

namespace lr {

class PrefsFile {
 public:
  explicit PrefsFile(std::string path) : path_(std::move(path)) {}
  // The file in the user's data folder; empty when neither XDG_DATA_HOME nor HOME is set.
  static std::string defaultPath();

  const std::string& path() const { return path_; }
  // At most kPrefsFile's limit; a FIFO, device or larger file is refused, never read.
  FileRead read() const;
  bool write(std::string_view contents);
  // Moves an unreadable or refused file to `path.corrupt` (numbered when that exists) before
  // it is replaced, so whatever it held is kept, whatever its size or kind.
  void preserveCorrupt();

  // For tests: a write stops after this many bytes, as if the process died mid-write.
  void failAfterBytes(std::optional<size_t> n) { failAfter_ = n; }

 private:
  std::string path_;
  std::optional<size_t> failAfter_;
};

}  // namespace lr
