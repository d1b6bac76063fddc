/*
 * Checks the order in which findAssetsDir looks for the assets folder. The search gets its paths
 * as plain strings and asks about environment variables and folders through two callbacks, so each
 * row of the table can describe an invented machine with a map and a set. The find helper turns a
 * row into such a query, and the test compares the folder it returns with the expected one.
 */
#include "hosts/native/asset_location.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace lr {
namespace {

struct Case {
  const char* what;
  const char* executable;
  std::map<std::string, std::string> env;
  std::set<std::string> holding;  // folders that hold the assets
  const char* expected;
};

const char* kBuild = "/src/build/dev";
const char* kBuildAssets = "/src/build/dev/assets";

// Both callbacks refer to the row c, which stays alive for the whole call.
std::string find(const Case& c) {
  return findAssetsDir({
      .executable = c.executable,
      .buildDir = kBuild,
      .buildAssets = kBuildAssets,
      .env = [&](const char* name) {
        // An unset variable comes back as an empty string, so the search cannot tell unset from
        // empty.
        const auto it = c.env.find(name);
        return it == c.env.end() ? std::string() : it->second;
      },
      .holdsAssets = [&](const std::string& folder) { return c.holding.count(folder) > 0; },
  });
}

TEST(AssetLocation, FirstFolderThatHoldsTheAssets) {
  // Most rows offer more than one folder, so that the order decides. The row for the build's own
  // program expects kBuildAssets although its set does not hold it, as does the "nowhere" row.
  // "/src/build/dev2" begins with the same characters as kBuild, so a bare prefix test would
  // wrongly match it. The double colon in "/d/a::/d/b" is an empty entry that must be passed over.
  const Case cases[] = {
      {"installed: beside bin/", "/usr/bin/laptop-rescue", {{"HOME", "/home/k"}},
       {"/usr/share/laptop-rescue", "/home/k/.local/share/laptop-rescue"}, "/usr/share/laptop-rescue"},
      {"staged anywhere: beside bin/", "/tmp/stage/bin/laptop-rescue", {},
       {"/tmp/stage/share/laptop-rescue", "/usr/share/laptop-rescue"}, "/tmp/stage/share/laptop-rescue"},
      {"the build's program keeps the build's assets over an installed copy", "/src/build/dev/app/laptop-rescue",
       {{"HOME", "/home/k"}}, {"/home/k/.local/share/laptop-rescue", "/usr/share/laptop-rescue"}, kBuildAssets},
      {"a folder named like the build is not inside it", "/src/build/dev2/bin/laptop-rescue", {},
       {"/usr/share/laptop-rescue"}, "/usr/share/laptop-rescue"},
      {"moved: XDG_DATA_HOME first", "/opt/games/laptop-rescue",
       {{"XDG_DATA_HOME", "/d/home"}, {"XDG_DATA_DIRS", "/d/a:/d/b"}},
       {"/d/home/laptop-rescue", "/d/b/laptop-rescue"}, "/d/home/laptop-rescue"},
      {"moved: then XDG_DATA_DIRS in order", "/opt/games/laptop-rescue",
       {{"XDG_DATA_HOME", "/d/home"}, {"XDG_DATA_DIRS", "/d/a::/d/b:/d/c"}},
       {"/d/b/laptop-rescue", "/d/c/laptop-rescue"}, "/d/b/laptop-rescue"},
      {"moved: relative entries are ignored", "/opt/games/laptop-rescue",
       {{"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "share:/d/b"}},
       {"data/laptop-rescue", "share/laptop-rescue", "/d/b/laptop-rescue"}, "/d/b/laptop-rescue"},
      {"moved: the defaults when unset", "/opt/games/laptop-rescue", {{"HOME", "/home/k"}},
       {"/home/k/.local/share/laptop-rescue", "/usr/share/laptop-rescue"}, "/home/k/.local/share/laptop-rescue"},
      {"moved: /usr/local/share before /usr/share", "/opt/games/laptop-rescue", {},
       {"/usr/local/share/laptop-rescue", "/usr/share/laptop-rescue"}, "/usr/local/share/laptop-rescue"},
      {"nowhere: the build's folder", "/opt/games/laptop-rescue", {{"HOME", "/home/k"}}, {}, kBuildAssets},
      {"unknown executable: the data directories", "", {}, {"/usr/share/laptop-rescue"}, "/usr/share/laptop-rescue"},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c), c.expected) << c.what;
}

}  // namespace
}  // namespace lr
