// Loading, checking and unloading grow with the size of the scene, not its square: many
// objects flat or under one parent, one large sprite collection, deep objects with long names.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/scene/scene_file.h"
#include "support/runtime_fixture.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 10;  // the sanitizers' build, on a busy machine; the square would take minutes
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr double kSlowdown = 10;
#else
constexpr double kSlowdown = 1;
#endif
#else
constexpr double kSlowdown = 1;
#endif

constexpr int kObjects = 100000;

std::string objects(const std::function<std::string(int)>& one, int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + one(i);
  return s + "]";
}

double seconds(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long peakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

class LargeSceneTest : public test::RuntimeFixture {
 protected:
  LargeSceneTest() { makeRuntime(); }
  std::string write(const std::string& name, const std::string& text) { return dir.write(name, text); }
  test::TempDir dir;
};

// Generous bounds (the dev build takes a fifth of them; the sanitizers' build, idle, about 4 s of 20); at the square, 100,000 objects
// took 1.7 s to unload and the check of a collection of 100,000 sprites took 10 s.
TEST_F(LargeSceneTest, ObjectsLoadAndUnloadInTimeLinearInTheirNumber) {
  const std::string sprites = R"({"name": "s", "collections": {"c": )" +
                              objects([](int i) { return R"({"name": "p)" + std::to_string(i) + R"("})"; }, kObjects) +
                              R"(}, "objects": )" +
                              objects([](int i) {
                                return R"({"name": "o)" + std::to_string(i) +
                                       R"(", "sprite": {"collection": "c", "sprite": "p)" +
                                       std::to_string(kObjects - 1 - i) + R"("}})";
                              }, 1000) +
                              "}";
  const struct {
    const char* name;
    std::string text;
    size_t count;
  } cases[] = {
      {"flat", R"({"name": "s", "objects": )" + objects([](int i) { return R"({"name": "o)" + std::to_string(i) + R"("})"; }, kObjects) + "}",
       kObjects},
      {"under one parent", R"({"name": "s", "objects": [{"name": "root", "children": )" +
                               objects([](int i) { return R"({"name": "o)" + std::to_string(i) + R"("})"; }, kObjects) + "}]}",
       kObjects + 1},
      {"a collection of 100,000 sprites", sprites, 1000},
  };
  const std::string empty = write("empty.json", R"({"name": "empty", "objects": []})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt->setBuildScenes({{"big", write("big.json", c.text)}, {"empty", empty}});
    const double load = seconds([&] {
      rt->LoadScene(0);
      frames(1);
    });
    ASSERT_TRUE(rt->fatalError().empty()) << rt->fatalError();
    EXPECT_EQ(rt->objectCount(), c.count);
    const double unload = seconds([&] {
      rt->LoadScene(1);
      frames(1);
    });
    EXPECT_EQ(rt->objectCount(), 0u);
    std::printf("%s: load %.3f s, unload %.3f s\n", c.name, load, unload);
    EXPECT_LT(load + unload, 2.0 * kSlowdown);
    rt->LoadScene(0);  // and the runtime's own end takes them all too
    frames(1);
    EXPECT_LT(seconds([&] { makeRuntime(); }), 1.0 * kSlowdown);
  }
}

// Object paths are built for messages only: 63 levels of 120 KB names (a 7.5 MB file) held
// each object's whole path, a quarter of a gigabyte; a file of 66 MB is refused by its size.
TEST_F(LargeSceneTest, DeepObjectsWithLongNamesCostTheirFileNotTheirPaths) {
  std::string text = R"({"name": "s", "objects": [)";
  for (int i = 0; i < 63; ++i) text += R"({"name": ")" + std::string(120 << 10, static_cast<char>('a' + i % 26)) + R"(", "children": [)";
  text += R"({"name": "last", "tag": 1})";
  for (int i = 0; i < 63; ++i) text += "]}";
  text += "]}";
  const std::string path = write("deep.json", text);
  const long before = peakKilobytes();
  const auto err = SceneLoader::validate(path, classes);
  ASSERT_TRUE(err);
  EXPECT_NE(err->message.find("/last\" field \"tag\": expected a string"), std::string::npos) << err->message.substr(0, 200);
  // (the sanitizers keep freed memory a while; the paths took 1.2 GB)
  EXPECT_LT(static_cast<double>(peakKilobytes() - before), 100 * 1024 * (kSlowdown > 1 ? 5 : 1)) << "kilobytes more at the peak (the sanitizers' build: shadow memory and redzones)";
}

}  // namespace
}  // namespace lr
