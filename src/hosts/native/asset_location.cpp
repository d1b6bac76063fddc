/*
 * Picks the asset folder by trying candidates in a fixed order and asking holdsAssets about each,
 * except the build's own folder, which is returned unchecked. The search reaches the environment
 * and file system only through AssetSearch; the overload without arguments fills that in for the
 * running process.
 */
#include "hosts/native/asset_location.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/scene/scene_file.h"

namespace lr {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFolder = "laptop-rescue";

bool isInside(const fs::path& file, const fs::path& folder) {
  if (file.empty() || folder.empty()) return false;
  // Compares whole path components, so /a/build holds /a/build/bin/x but not /a/build2/x. Reaching
  // the folder's end means every component matched.
  const auto [end, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return end == folder.end();
}

// The data directories in the order they are searched; relative entries are not paths the
// base directory rules allow, so they are left out.
std::vector<fs::path> xdgDataDirs(const AssetSearch& s) {
  std::vector<fs::path> dirs;
  const auto addAbsolute = [&](std::string_view dir) {
    if (fs::path(dir).is_absolute()) dirs.emplace_back(dir);
  };
  // A relative XDG_DATA_HOME is dropped without falling back to HOME, which is used only when the
  // variable is empty or unset.
  if (const std::string home = s.env("XDG_DATA_HOME"); !home.empty()) {
    addAbsolute(home);
  } else if (const std::string user = s.env("HOME"); !user.empty()) {
    addAbsolute((fs::path(user) / ".local/share").string());
  }
  std::string list = s.env("XDG_DATA_DIRS");
  if (list.empty()) list = "/usr/local/share:/usr/share";
  // For "/a:/b", start 0 yields /a and start 3 yields /b; start then becomes 6, past the size of
  // 5, and the loop ends. Empty entries are not absolute, so they are dropped.
  for (size_t start = 0; start <= list.size();) {
    const size_t colon = std::min(list.find(':', start), list.size());
    addAbsolute(std::string_view(list).substr(start, colon - start));
    start = colon + 1;
  }
  return dirs;
}

std::optional<std::string> firstHolding(const AssetSearch& s, const std::vector<fs::path>& dataDirs) {
  for (const fs::path& dir : dataDirs) {
    const std::string folder = (dir / kDataFolder).lexically_normal().string();
    if (s.holdsAssets(folder)) return folder;
  }
  return std::nullopt;
}

}  // namespace

std::string findAssetsDir(const AssetSearch& s) {
  const fs::path exe(s.executable);
  if (exe.is_absolute()) {
    // For /opt/x/bin/game this tries /opt/x/share, to which firstHolding() appends the data
    // folder.
    if (auto beside = firstHolding(s, {exe.parent_path().parent_path() / "share"})) return *beside;
  }
  // Must come before the data directories, or an installed copy would win over the build's assets.
  if (exe.is_absolute() && isInside(exe, fs::path(s.buildDir).lexically_normal())) return s.buildAssets;
  return firstHolding(s, xdgDataDirs(s)).value_or(s.buildAssets);
}

std::string findAssetsDir() {
  std::error_code err;
  // If the link cannot be read, the path is empty and not absolute, so both steps based on the
  // executable are skipped.
  const fs::path exe = fs::read_symlink("/proc/self/exe", err);
  const fs::path buildDir = fs::weakly_canonical(LR_BUILD_DIR, err);
  return findAssetsDir({
      .executable = exe.string(),
      .buildDir = buildDir.string(),
      .buildAssets = LR_ASSETS_DIR,
      .env = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
      },
      .holdsAssets = [](const std::string& folder) {
        std::error_code e;
        // The overload with an error code does not throw, so an unreadable folder counts as not
        // holding the assets.
        return fs::is_regular_file(fs::path(folder) / SceneLoader::kBuildList, e);
      },
  });
}

}  // namespace lr
