#include "platform/render/texture_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/native/png_io.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

RgbaImage dot() {
  RgbaImage img(1, 1);
  img.pixels = {10, 20, 30, 255};
  return img;
}

struct LateFixture : ::testing::Test {
  LateFixture() {
    store.setArriving([this](const std::string& file) {
      ++asked;
      return std::filesystem::path(file).filename() == "late.png" && coming;
    });
  }
  // Draws `frames` frames that each use `path`; how many of them showed its picture.
  int framesShown(const std::string& path, int frames) {
    int shown = 0;
    for (int i = 0; i < frames; ++i) {
      store.beginFrame();
      shown += store.byPath(path) != nullptr;
    }
    return shown;
  }

  test::TempDir dir;
  std::vector<std::string> errors;
  TextureStore store{readPng, dir.path(""), [this](std::string_view e) { errors.emplace_back(e); }};
  bool coming = true;
  int asked = 0;
};

// A picture still on its way is drawn as its shape without a word, asked for again only every
// few frames, and shows once it is there.
TEST_F(LateFixture, APictureOnItsWayShowsWhenItArrives) {
  const int frames = 5 * static_cast<int>(TextureStore::kRetryFrames);
  EXPECT_EQ(framesShown("late.png", frames), 0);
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_LE(asked, 6) << "read again too often while on its way";
  EXPECT_GE(asked, 4) << "not read again";

  std::string why;
  ASSERT_TRUE(writePng(dir.path("late.png"), dot(), why)) << why;
  // A second drawing of a frame sees what the first saw, however many times it is drawn.
  const int before = asked;
  for (int i = 0; i < 2 * static_cast<int>(TextureStore::kRetryFrames); ++i) {
    store.sameFrameNext();
    store.beginFrame();
    EXPECT_EQ(store.byPath("late.png"), nullptr);
  }
  EXPECT_EQ(asked, before);
  const int shown = framesShown("late.png", frames);
  EXPECT_GE(shown, frames - static_cast<int>(TextureStore::kRetryFrames));
  store.beginFrame();
  ASSERT_NE(store.byPath("late.png"), nullptr);
  EXPECT_EQ(store.byPath("late.png")->pixels, dot().pixels);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// A file that is really missing is reported once and not read again; one that stops being on
// its way without arriving (its download failed) is reported then, once, and left alone too.
TEST_F(LateFixture, MissingFilesAreReportedOnceAndNotReadAgain) {
  EXPECT_EQ(framesShown("gone.png", 30), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("gone.png"), std::string::npos) << errors[0];
  EXPECT_EQ(asked, 1);

  EXPECT_EQ(framesShown("late.png", 10), 0);
  EXPECT_EQ(errors.size(), 1u);
  coming = false;
  asked = 0;
  EXPECT_EQ(framesShown("late.png", 30), 0);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("late.png"), std::string::npos) << errors[1];
  EXPECT_EQ(asked, 1);
}

// Reading ahead never costs the frame its own pictures: over the budget the one read ahead
// goes (and is read again on use), the frame's stays where it was; within the budget it is
// there for the next frame without a read. A picture not there yet is said to be on its way.
TEST_F(LateFixture, ReadingAheadKeepsTheFramesPicturesAndWaitsForLateOnes) {
  std::string why;
  for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(writePng(dir.path(name), dot(), why)) << why;
  store.setBudget(4);
  store.beginFrame();
  const RgbaImage* a = store.byPath("a.png");
  ASSERT_NE(a, nullptr);
  TextureStore::Ahead b = store.ahead("b.png");
  EXPECT_TRUE(b.read);
  EXPECT_EQ(b.image, nullptr);
  EXPECT_FALSE(b.arriving);
  EXPECT_EQ(store.byPath("a.png"), a);
  EXPECT_EQ(a->pixels, dot().pixels);
  EXPECT_EQ(store.bytesKept(), 4u);

  store.setBudget(8);
  b = store.ahead("b.png");
  ASSERT_NE(b.image, nullptr);
  EXPECT_TRUE(b.read);
  EXPECT_FALSE(store.ahead("b.png").read);
  store.beginFrame();
  EXPECT_EQ(store.byPath("b.png"), b.image);
  EXPECT_EQ(store.bytesKept(), 8u);

  const TextureStore::Ahead late = store.ahead("late.png");
  EXPECT_EQ(late.image, nullptr);
  EXPECT_TRUE(late.arriving);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// The store says which pictures it lets go, before it does, so a renderer can free their copies:
// files beyond the budget, and pictures replaced under their id.
TEST(TextureStoreRelease, NamesEachPictureBeforeLettingItGo) {
  test::TempDir dir;
  std::string why;
  for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(writePng(dir.path(name), dot(), why)) << why;
  TextureStore store(readPng, dir.path(""));
  std::vector<const RgbaImage*> released;
  store.setRelease([&](const RgbaImage& img) {
    EXPECT_EQ(img.pixels.size(), 4u);  // still whole
    released.push_back(&img);
  });
  store.setBudget(4);

  store.beginFrame();
  const RgbaImage* a = store.byPath("a.png");
  store.beginFrame();
  store.byPath("b.png");
  EXPECT_EQ(released, std::vector<const RgbaImage*>{a});

  ASSERT_TRUE(store.put(7, dot()));
  EXPECT_EQ(released.size(), 1u);
  const RgbaImage* first = store.byId(7);
  ASSERT_TRUE(store.put(7, dot()));
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[1], first);
}

// A picture on the GPU keeps its size and its share of the budget without its pixels; it
// gets them back for a check that draws with the software renderer, and is read again on use
// once its GPU copy is gone.
TEST(TextureStorePixels, APictureOnTheGpuKeepsItsPlaceWithoutItsPixels) {
  test::TempDir dir;
  std::string why;
  for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(writePng(dir.path(name), dot(), why)) << why;
  TextureStore store(readPng, dir.path(""));
  std::vector<const RgbaImage*> released;
  store.setRelease([&](const RgbaImage& img) { released.push_back(&img); });
  store.setBudget(8);
  store.beginFrame();
  const RgbaImage* a = store.byPath("a.png");
  ASSERT_NE(a, nullptr);
  store.letPixelsGo(*a);
  store.letPixelsGo(*a);
  RgbaImage stranger = dot();
  store.letPixelsGo(stranger);
  EXPECT_EQ(stranger.pixels.size(), 4u);
  EXPECT_TRUE(a->pixels.empty());
  EXPECT_EQ(a->width, 1);
  EXPECT_EQ(store.bytesKept(), 4u);
  EXPECT_EQ(store.pixelBytesKept(), 0u);

  store.beginFrame();
  EXPECT_EQ(store.byPath("b.png")->pixels, dot().pixels);
  EXPECT_EQ(store.bytesKept(), 8u);  // a's GPU copy still counts: nothing let go
  EXPECT_TRUE(released.empty());

  store.refill([](RgbaImage& img) { img.pixels = dot().pixels; });
  EXPECT_EQ(a->pixels, dot().pixels);
  EXPECT_EQ(store.pixelBytesKept(), 8u);

  store.letPixelsGo(*a);
  store.dropPixelless();
  EXPECT_EQ(released, std::vector<const RgbaImage*>{a});
  EXPECT_EQ(store.bytesKept(), 4u);
  EXPECT_EQ(store.pixelBytesKept(), 4u);
  store.beginFrame();
  ASSERT_NE(store.byPath("a.png"), nullptr);
  EXPECT_EQ(store.byPath("a.png")->pixels, dot().pixels);
}

}  // namespace
}  // namespace lr
