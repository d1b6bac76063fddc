// Preferences: the stored file through a host, corrupt files, cut-off writes, the user's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include "hosts/headless/headless_host.h"
#include "platform/core/prefs.h"
#include "platform/core/prefs_file.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

std::string slurp(const std::string& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Prefs, ValuesSurviveANewSession) {
  test::TempDir dir;
  PrefsFile file(dir.path("prefs.json"));
  {
    HeadlessHost host;
    host.setPrefsFile(&file);
    Prefs prefs(host, nullptr);
    EXPECT_EQ(prefs.GetInt("removeads"), 0);
    EXPECT_FALSE(prefs.HasKey("removeads"));
    prefs.SetInt("removeads", 1);
    prefs.SetInt("volume", -3);
  }
  HeadlessHost host;
  host.setPrefsFile(&file);
  Prefs prefs(host, nullptr);
  EXPECT_EQ(prefs.GetInt("removeads"), 1);
  EXPECT_EQ(prefs.GetInt("volume"), -3);
}

// The file at `path` is reported once (with `why`) and read as empty; a new value replaces it.
void expectReportedOnceThenReplaced(const std::string& path, const std::string& why) {
  PrefsFile file(path);
  HeadlessHost host;
  host.setPrefsFile(&file);
  std::vector<std::string> errors;
  Prefs prefs(host, [&](std::string_view e) { errors.emplace_back(e); });
  EXPECT_EQ(prefs.GetInt("removeads", 7), 7);
  EXPECT_EQ(prefs.GetInt("other"), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(why), std::string::npos) << errors[0];
  prefs.SetInt("removeads", 1);
  EXPECT_EQ(Prefs(host, nullptr).GetInt("removeads"), 1);
}

TEST(Prefs, ACorruptFileIsReportedOnceReadAsEmptyAndKeptAside) {
  struct Case {
    const char* contents;
    const char* why;
  };
  const Case cases[] = {{"{\"removeads\": 1", "not valid JSON"},
                        {"[1, 2]", "not a JSON object"},
                        {"{\"removeads\": \"yes\"}", "is not an integer"},
                        {"{\"removeads\": 99999999999}", "out of range"},
                        // Both ends of the 64-bit range, where the parser's unsigned numbers begin.
                        {"{\"removeads\": 2147483648}", "\"removeads\" is out of range"},
                        {"{\"removeads\": -2147483649}", "\"removeads\" is out of range"},
                        {"{\"removeads\": 18446744071562067968}", "\"removeads\" is out of range"},
                        {"{\"removeads\": 18446744073709551615}", "\"removeads\" is out of range"},
                        {"{\"removeads\": -9223372036854775808}", "\"removeads\" is out of range"},
                        {"\xff\xfe\x00garbage", "not valid JSON"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    test::TempDir dir;
    const std::string path = dir.write("prefs.json", c.contents);
    expectReportedOnceThenReplaced(path, c.why);
    EXPECT_EQ(slurp(path + ".corrupt"), c.contents);  // what it held is not lost
  }
}

// What is not a small regular file is never read: a FIFO would block the open, a link to
// /dev/zero would read until memory runs out, a large file would cost its size at every start.
TEST(Prefs, AFileThatIsNotASmallRegularFileIsRefusedOnceReadAsEmptyAndKeptAside) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* why;
    std::filesystem::file_type aside;
  };
  using T = std::filesystem::file_type;
  const std::string big = "{\"removeads\": 1" + std::string(size_t{64} << 10, ' ') + "}";
  const Case cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file", T::fifo},
      {"dev zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, "not a regular file", T::symlink},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "not a regular file", T::directory},
      {"over 64 KB", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << big; },
       "larger than 64 KB, the limit for a preferences file", T::regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.path("prefs.json");
    c.make(path);
    expectReportedOnceThenReplaced(path, path + ": " + c.why);
    // Whatever stood there is moved aside whole: the link is still a link, the file all its bytes.
    EXPECT_EQ(std::filesystem::symlink_status(path + ".corrupt").type(), c.aside);
    if (c.aside == T::regular) {
      EXPECT_EQ(slurp(path + ".corrupt"), big);
    }
  }
}

TEST(PrefsFile, AWriteCutOffAtAnyByteLeavesThePreviousFileReadable) {
  test::TempDir dir;
  PrefsFile file(dir.path("prefs.json"));
  const std::string before = Prefs::serialize({{"removeads", 1}});
  ASSERT_TRUE(file.write(before));
  const std::string after = Prefs::serialize({{"removeads", 0}, {"music", 1}});
  for (size_t n = 0; n < after.size(); ++n) {
    file.failAfterBytes(n);
    EXPECT_FALSE(file.write(after)) << n;
    ASSERT_EQ(file.read().bytes, before) << "cut after " << n << " bytes";
  }
  file.failAfterBytes(std::nullopt);
  EXPECT_TRUE(file.write(after));
  EXPECT_EQ(file.read().bytes, after);
}

TEST(PrefsFile, LivesInTheUsersDataFolder) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/data/user", 1);
  EXPECT_EQ(PrefsFile::defaultPath(), "/data/user/laptop-rescue/prefs.json");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);  // XDG asks for absolute paths only
  setenv("HOME", "/home/child", 1);
  EXPECT_EQ(PrefsFile::defaultPath(), "/home/child/.local/share/laptop-rescue/prefs.json");
  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace lr
