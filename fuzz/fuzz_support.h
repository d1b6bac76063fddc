// Shared by the fuzz targets: a scratch folder for inputs that the code under test reads
// from a file, and a check that stops the run with a message (libFuzzer keeps the input).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace lr::fuzz {

// A folder of this process's own, removed when the process ends.
inline const std::filesystem::path& scratchDir() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lr-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratchDir(), ec);
    });
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

inline std::string writeScratch(const std::string& name, std::string_view bytes) {
  const std::string path = (scratchDir() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The pieces of `bytes` between `sep` characters (none for no bytes; a trailing `sep` ends
// the last piece without starting another).
inline std::vector<std::string_view> splitOn(std::string_view bytes, char sep) {
  std::vector<std::string_view> pieces;
  while (!bytes.empty()) {
    const size_t at = bytes.find(sep);
    pieces.push_back(bytes.substr(0, at));
    bytes = at == std::string_view::npos ? std::string_view{} : bytes.substr(at + 1);
  }
  return pieces;
}

[[noreturn]] inline void failCheck(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz check failed: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace lr::fuzz
