// Reading a local file: regular files only, never blocking, within the limit of its kind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/local_file.h"
#include "hosts/native/png_io.h"
#include "platform/scene/class_info.h"
#include "platform/scene/scene_file.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

// Builds files of different kinds on disk and checks what the readers make of them. A table of
// paths goes through both readLocalFile and openLocalFile, which must agree on the error text.
// Then scene validation, the build list and the PNG reader get a FIFO, and scene validation an
// oversized file, to show that the same refusals reach their callers. The 16-byte limit keeps the
// boundary cases small: 16 bytes pass, 17 do not.
constexpr FileKind kTiny{"tiny file", 16};

TEST(LocalFile, ReadsRegularFilesWithinTheLimitAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* error;  // after "PATH: "; empty when the file is read
  };
  auto write = [](std::string contents) {
    // Captured by copy, because the lambda runs from the table after write's parameter is gone.
    return [contents](const std::string& p) { std::ofstream(p, std::ios::binary) << contents; };
  };
  const Case cases[] = {
      {"at the limit", write(std::string(16, 'x')), ""},
      {"empty", write(""), ""},
      {"one byte over", write(std::string(17, 'x')), "larger than 16 bytes, the limit for a tiny file"},
      {"missing", [](const std::string&) {}, "no such file"},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.path("f");
    c.make(path);
    const FileRead r = readLocalFile(path, kTiny);
    EXPECT_EQ(r.error, *c.error ? path + ": " + c.error : "");
    // Only a path with nothing there counts as missing; a refused FIFO or folder has an error but
    // leaves this false.
    EXPECT_EQ(r.missing, std::string_view(c.name) == "missing");
    if (!*c.error) {
      EXPECT_EQ(r.bytes.size(), std::filesystem::file_size(path));
    }
    std::string why;
    const int fd = openLocalFile(path, kTiny, why);
    EXPECT_EQ(why, r.error);
    EXPECT_EQ(fd >= 0, r.error.empty());
    // A descriptor that was opened belongs to the caller, so it is closed here on each pass.
    if (fd >= 0) ::close(fd);
  }
}

TEST(LocalFile, SizesInMessagesAreRound) {
  // 65536 divides evenly by 1024 and is shown in KB; 1000 does not, so it stays in bytes.
  EXPECT_EQ(sizeText(size_t{64} << 10), "64 KB");
  EXPECT_EQ(sizeText(size_t{8} << 20), "8 MB");
  EXPECT_EQ(sizeText(1000), "1000 bytes");
}

// Each reader goes through it: a FIFO in place of a scene file, a build list or a picture is
// refused at once, a file above the limit of its kind is not read.
TEST(LocalFile, EveryReaderRefusesAFifoAndAFileAboveItsLimit) {
  test::TempDir dir;
  const std::string fifo = dir.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ClassRegistry classes;
  const auto scene = SceneLoader::validate(fifo, classes);
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->message, fifo + ": not a regular file");
  std::filesystem::create_directory(dir.path("scenes"));
  ASSERT_EQ(::mkfifo(dir.path("scenes/build.json").c_str(), 0600), 0);
  try {
    SceneLoader::loadBuildList(dir.path(""));
    // Reached only if loadBuildList returns, since a refusal arrives here as a SceneError.
    ADD_FAILURE() << "a FIFO build list was read";
  } catch (const SceneError& e) {
    EXPECT_NE(e.message.find("build.json: not a regular file"), std::string::npos) << e.message;
  }
  std::string why;
  EXPECT_FALSE(readPng(fifo, why));
  EXPECT_EQ(why, fifo + ": not a regular file");

  const std::string big = dir.path("big.json");
  // Growing an empty file sets its size without writing 8 MB from the test; one byte past the
  // limit is enough to be refused.
  std::filesystem::resize_file(dir.write("big.json", ""), kSceneFile.limit + 1);
  const auto bigScene = SceneLoader::validate(big, classes);
  ASSERT_TRUE(bigScene);
  EXPECT_EQ(bigScene->message, big + ": larger than 8 MB, the limit for a scene file");
}

}  // namespace
}  // namespace lr
