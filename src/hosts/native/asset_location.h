// Where the runtime assets are when no `--assets` names them. An installed game keeps them
// in its data folder, share/laptop-rescue, found beside the executable (../share/laptop-rescue
// next to bin/) or in the XDG data directories; a program run from its build tree uses the
// build's own folder, so an installed copy never stands in for the assets being built.
#pragma once

#include <functional>
#include <string>

namespace lr {

struct AssetSearch {
  std::string executable;   // the running program, absolute and without links ("" when unknown)
  std::string buildDir;     // the build tree the program was made in
  std::string buildAssets;  // that build's asset folder, the answer when nothing else holds the assets
  std::function<std::string(const char* name)> env;                  // an environment variable, "" when unset
  std::function<bool(const std::string& folder)> holdsAssets;        // the folder has the build list
};

// The first folder that holds the assets: beside the executable, then the build's folder for a
// program inside its build tree, then $XDG_DATA_HOME (default ~/.local/share) and each of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share), each with laptop-rescue/ appended;
// relative entries are ignored. Falls back to `buildAssets`.
std::string findAssetsDir(const AssetSearch& search);

// The same search for this process: its executable, its environment and the file system.
std::string findAssetsDir();

}  // namespace lr
