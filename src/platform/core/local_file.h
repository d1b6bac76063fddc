// The one way the game reads a local file: opened without blocking (a FIFO in its place
// cannot hang the game), regular files only, refused above a size limit of its kind, and
// read within that limit (a file that grows while it is read is refused, not followed).
// Every refusal names the file and, for a size, the limit.
#pragma once

#include <cstddef>
#include <string>

namespace lr {

struct FileKind {
  const char* name;  // in messages: "larger than 64 KB, the limit for a preferences file"
  size_t limit;      // bytes
};

inline constexpr FileKind kPrefsFile{"preferences file", size_t{64} << 10};
inline constexpr FileKind kSceneFile{"scene file", size_t{8} << 20};
inline constexpr FileKind kScriptFile{"script", size_t{8} << 20};
inline constexpr FileKind kSettingsFile{"settings file", size_t{64} << 10};
// A picture file larger than the texture store's whole budget is no picture of this game.
inline constexpr FileKind kPictureFile{"picture", size_t{24} << 20};
inline constexpr FileKind kSoundFile{"sound", size_t{16} << 20};

struct FileRead {
  std::string bytes;
  std::string error;     // empty when the file was read: "PATH: not a regular file"
  bool missing = false;  // there is no such file (error says so too)
  explicit operator bool() const { return error.empty(); }

  // For hosts that keep the contents elsewhere (a test's memory, the page's storage).
  static FileRead of(std::string bytes) { return {std::move(bytes), {}, false}; }
  static FileRead none(std::string why) { return {{}, std::move(why), true}; }
};

FileRead readLocalFile(const std::string& path, const FileKind& kind);

// The same checks for a library that reads the file itself: an open descriptor (close-on-exec,
// blocking again so the library's reads are plain), or -1 with `error` set.
int openLocalFile(const std::string& path, const FileKind& kind, std::string& error);

// A file to append to, created when missing (mode 0600). A FIFO, socket or folder in its place
// is refused, so no write can block; a character device (/dev/null, /dev/full) takes writes
// without blocking and is let through. -1 with `error` set.
int openLocalFileToAppend(const std::string& path, std::string& error);

// "64 KB", "8 MB", "100 bytes": a limit as messages give it.
std::string sizeText(size_t bytes);

}  // namespace lr
