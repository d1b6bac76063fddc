#include "platform/render/software_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "hosts/native/freetype_glyphs.h"
#include "hosts/native/png_io.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

using Px = std::array<int, 4>;

// At the default size one world unit is 100 pixels and the world origin is pixel (512, 320).
constexpr Px kClear{140, 199, 237, 255};
constexpr Px kBlack{0, 0, 0, 255};

Px pixel(const RgbaImage& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

bool near(const Px& a, const Px& b, int tolerance = 1) {
  for (size_t i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// An axis-aligned flat shape centred at `c`.
DrawItem shapeItem(Vec2 c, Vec2 size, Color color, uint8_t shape = 0) {
  DrawItem it;
  it.origin = {c.x - size.x / 2, c.y - size.y / 2};
  it.axisX = {size.x, 0};
  it.axisY = {0, size.y};
  it.shapeColor = color;
  it.shape = shape;
  return it;
}

struct RenderFixture : ::testing::Test {
  RgbaImage draw(std::vector<DrawItem> items, int w = 1024, int h = 640) {
    DrawList list;
    list.items = std::move(items);
    RgbaImage img(w, h);
    renderer.render(list, img);
    return img;
  }

  test::TempDir dir;
  std::vector<std::string> errors;
  TextureStore textures{readPng, dir.path(""), [this](std::string_view e) { errors.emplace_back(e); }};
  SoftwareRenderer renderer{textures, {.glyphs = openFreetypeGlyphs},
                            [this](std::string_view e) { errors.emplace_back(e); }};
};

TEST_F(RenderFixture, EmptyTargetGetsTheDefaultSizeAndTheClearColour) {
  RgbaImage img;
  renderer.render(DrawList{}, img);
  ASSERT_EQ(img.width, 1024);
  ASSERT_EQ(img.height, 640);
  EXPECT_EQ(pixel(img, 0, 0), kClear);
  EXPECT_EQ(pixel(img, 1023, 639), kClear);
}

TEST_F(RenderFixture, RedRectCoversExactlyItsPixels) {
  const RgbaImage img = draw({shapeItem({0, 0}, {2, 2}, {1, 0, 0, 1})});
  const Px red{255, 0, 0, 255};
  // World x -1..1 is pixels 412..611, world y 1..-1 is rows 220..419.
  EXPECT_EQ(pixel(img, 512, 320), red);
  EXPECT_EQ(pixel(img, 412, 220), red);
  EXPECT_EQ(pixel(img, 611, 419), red);
  EXPECT_EQ(pixel(img, 411, 320), kClear);
  EXPECT_EQ(pixel(img, 612, 320), kClear);
  EXPECT_EQ(pixel(img, 512, 219), kClear);
  EXPECT_EQ(pixel(img, 512, 420), kClear);
}

TEST_F(RenderFixture, CameraCentreMovesThePicture) {
  DrawList list;
  list.cameraCenter = {1, 0};
  list.items = {shapeItem({1, 0}, {0.5f, 0.5f}, {0, 1, 0, 1})};
  RgbaImage img(1024, 640);
  renderer.render(list, img);
  EXPECT_EQ(pixel(img, 512, 320), (Px{0, 255, 0, 255}));
}

TEST_F(RenderFixture, TintMultipliesAndAlphaBlends) {
  DrawItem half = shapeItem({0, 0}, {1, 1}, {1, 1, 1, 1});
  half.tint = {1, 0, 0, 0.5f};
  DrawItem dim = shapeItem({2, 0}, {1, 1}, {0.5f, 1, 1, 1});
  dim.tint = {1, 0.5f, 0, 1};
  const RgbaImage img = draw({half, dim});
  EXPECT_TRUE(near(pixel(img, 512, 320), Px{198, 100, 119, 255})) << pixel(img, 512, 320)[0];
  EXPECT_TRUE(near(pixel(img, 712, 320), Px{128, 128, 0, 255}));
}

TEST_F(RenderFixture, LaterItemsDrawOverEarlierOnes) {
  const RgbaImage img = draw({shapeItem({0, 0}, {2, 2}, {1, 0, 0, 1}), shapeItem({0, 0}, {1, 1}, {0, 0, 1, 1})});
  EXPECT_EQ(pixel(img, 512, 320), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel(img, 420, 320), (Px{255, 0, 0, 255}));
}

// A quad the size of the view, filled to 0.5 by each method: which quarter points are drawn.
TEST_F(RenderFixture, FillAmountClipsTheImage) {
  struct Case {
    uint8_t method;
    float fill;
    bool left, right, top, bottom, topRight, bottomLeft;
  };
  const Case cases[] = {
      {0, 0.5f, true, false, false, false, false, true},  // horizontal: the left half
      {1, 0.5f, true, true, false, true, false, true},    // vertical: the bottom half
      {2, 0.5f, false, true, true, true, true, false},    // radial, clockwise from the top: the right half
      {2, 0.25f, false, false, true, false, true, false},  // radial: the top-right quarter
      {0, 1.0f, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    DrawItem it = shapeItem({0, 0}, {10.24f, 6.4f}, {1, 1, 1, 1});
    it.kind = DrawKind::Image;
    it.fill = c.fill;
    it.fillMethod = c.method;
    const RgbaImage img = draw({it});
    auto drawn = [&](int x, int y) { return pixel(img, x, y) != kClear; };
    SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.fill));
    EXPECT_EQ(drawn(100, 330), c.left);     // just below the middle
    EXPECT_EQ(drawn(924, 330), c.right);
    EXPECT_EQ(drawn(540, 40), c.top);       // just right of the middle
    EXPECT_EQ(drawn(540, 600), c.bottom);
    EXPECT_EQ(drawn(900, 60), c.topRight);
    EXPECT_EQ(drawn(100, 600), c.bottomLeft);
  }
  DrawItem none = shapeItem({0, 0}, {4, 4}, {1, 0, 0, 1});
  none.fill = 0;
  EXPECT_EQ(pixel(draw({none}), 512, 320), kClear);
}

TEST_F(RenderFixture, OtherAspectsAreLetterboxed) {
  const DrawItem box = shapeItem({0, 0}, {2, 2}, {1, 0, 0, 1});
  // Square: bars above and below; the 16:10 picture is 1024 x 640 from row 192.
  RgbaImage tall = draw({box}, 1024, 1024);
  EXPECT_EQ(pixel(tall, 512, 0), kBlack);
  EXPECT_EQ(pixel(tall, 512, 191), kBlack);
  EXPECT_EQ(pixel(tall, 0, 192), kClear);
  EXPECT_EQ(pixel(tall, 512, 831), kClear);
  EXPECT_EQ(pixel(tall, 512, 832), kBlack);
  EXPECT_EQ(pixel(tall, 412, 412), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel(tall, 411, 412), kClear);
  // Wide: bars left and right; the picture is 1024 x 640 from column 512.
  RgbaImage wide = draw({box}, 2048, 640);
  EXPECT_EQ(pixel(wide, 511, 320), kBlack);
  EXPECT_EQ(pixel(wide, 512, 320), kClear);
  EXPECT_EQ(pixel(wide, 1535, 320), kClear);
  EXPECT_EQ(pixel(wide, 1536, 320), kBlack);
  EXPECT_EQ(pixel(wide, 1024, 320), (Px{255, 0, 0, 255}));
  // Same aspect, other size: scaled, no bars.
  RgbaImage small = draw({box}, 512, 320);
  EXPECT_EQ(pixel(small, 0, 0), kClear);
  EXPECT_EQ(pixel(small, 256, 160), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel(small, 205, 160), kClear);
}

TEST_F(RenderFixture, TurnedQuadsFollowTheirAxes) {
  // Unit square mapped to a rectangle 1 wide and 2 high, turned 90 degrees.
  DrawItem it;
  it.origin = {0.5f, -1};
  it.axisX = {0, 2};
  it.axisY = {-1, 0};
  it.shapeColor = {0, 0, 1, 1};
  const RgbaImage img = draw({it});
  const Px blue{0, 0, 255, 255};
  EXPECT_EQ(pixel(img, 512, 230), blue);
  EXPECT_EQ(pixel(img, 465, 410), blue);
  EXPECT_EQ(pixel(img, 558, 230), blue);
  EXPECT_EQ(pixel(img, 565, 320), kClear);
  EXPECT_EQ(pixel(img, 512, 425), kClear);
}

TEST_F(RenderFixture, ShapesCutTheirCorners) {
  const RgbaImage img = draw({shapeItem({-2, 0}, {2, 2}, {1, 1, 0, 1}, 1), shapeItem({2, 0}, {2, 2}, {1, 1, 0, 1}, 2)});
  const Px yellow{255, 255, 0, 255};
  EXPECT_EQ(pixel(img, 312, 320), yellow);  // roundrect centre
  EXPECT_EQ(pixel(img, 213, 221), kClear);  // its corner
  EXPECT_EQ(pixel(img, 213, 320), yellow);  // its edge
  EXPECT_EQ(pixel(img, 712, 320), yellow);  // ellipse centre
  EXPECT_EQ(pixel(img, 625, 233), kClear);  // the box corner outside the circle
  EXPECT_EQ(pixel(img, 613, 320), yellow);
}

TEST_F(RenderFixture, ParticlesAreSoftDots) {
  DrawItem p = shapeItem({0, 0}, {1, 1}, {1, 1, 1, 1}, 2);
  p.kind = DrawKind::Particle;
  p.tint = {1, 0, 0, 1};
  const RgbaImage img = draw({p});
  EXPECT_TRUE(near(pixel(img, 512, 320), Px{255, 0, 0, 255}, 2));
  const Px halfway = pixel(img, 537, 320);  // a quarter unit out: three quarters strength
  EXPECT_TRUE(near(halfway, Px{226, 50, 59, 255}, 3)) << halfway[0] << " " << halfway[1];
  EXPECT_EQ(pixel(img, 470, 278), kClear);  // outside the circle
}

TEST_F(RenderFixture, ParticlesWithAPictureDrawItTintedInsteadOfTheDot) {
  // White, with the lower right texel transparent.
  RgbaImage white(2, 2);
  std::fill(white.pixels.begin(), white.pixels.end(), uint8_t{255});
  white.pixels[15] = 0;
  std::string why;
  ASSERT_TRUE(writePng(dir.path("star.png"), white, why)) << why;
  const std::string path = "star.png";
  DrawItem p = shapeItem({0, 0}, {1, 1}, {1, 1, 1, 1}, 2);
  p.kind = DrawKind::Particle;
  p.image = &path;
  p.tint = {1, 0, 0, 1};
  RgbaImage img = draw({p});
  EXPECT_EQ(pixel(img, 465, 275), (Px{255, 0, 0, 255}));  // a corner, outside where the dot would be
  EXPECT_EQ(pixel(img, 540, 345), kClear);                 // the transparent texel

  p.tint.a = 0.5f;  // fading with the particle's age
  img = draw({p});
  EXPECT_TRUE(near(pixel(img, 465, 275), Px{198, 100, 118, 255}));
  EXPECT_TRUE(errors.empty());
}

// A 2 x 2 texture: red, green on the top row; blue, white (half transparent) below.
RgbaImage quadrants() {
  RgbaImage t(2, 2);
  const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::copy(px, px + 16, t.pixels.begin());
  return t;
}

TEST_F(RenderFixture, TexturesAreSampledUprightFlippedAndTiled) {
  std::string why;
  ASSERT_TRUE(writePng(dir.path("q.png"), quadrants(), why)) << why;
  const std::string path = "q.png";
  DrawItem it = shapeItem({0, 0}, {2, 2}, {0, 0, 0, 1});
  it.image = &path;
  const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

  RgbaImage img = draw({it});
  EXPECT_EQ(pixel(img, 462, 270), red);
  EXPECT_EQ(pixel(img, 562, 270), green);
  EXPECT_EQ(pixel(img, 462, 370), blue);
  EXPECT_TRUE(near(pixel(img, 562, 370), Px{198, 227, 246, 255}));  // white at alpha 128 over the clear colour

  it.flipX = true;
  img = draw({it});
  EXPECT_EQ(pixel(img, 462, 270), green);
  EXPECT_EQ(pixel(img, 562, 270), red);

  it.flipX = false;
  it.uvTiling = {2, 1};
  img = draw({it});
  EXPECT_EQ(pixel(img, 437, 270), red);
  EXPECT_EQ(pixel(img, 487, 270), green);
  EXPECT_EQ(pixel(img, 537, 270), red);

  it.uvTiling = {1, 1};
  it.uvOffset = {0.5f, 0};
  img = draw({it});
  EXPECT_EQ(pixel(img, 462, 270), green);
  EXPECT_EQ(pixel(img, 562, 270), red);

  // A downloaded picture under an id takes the place of the file.
  RgbaImage solid(1, 1);
  solid.pixels = {0, 0, 255, 255};
  ASSERT_TRUE(textures.put(4, solid));
  it.uvOffset = {0, 0};
  it.textureId = 4;
  img = draw({it});
  EXPECT_EQ(pixel(img, 462, 270), blue);
  EXPECT_EQ(pixel(img, 562, 370), blue);
  EXPECT_TRUE(errors.empty());
}

TEST_F(RenderFixture, UnreadableTextureFallsBackToTheShapeAndIsReportedOnce) {
  const std::string path = "missing.png";
  DrawItem it = shapeItem({0, 0}, {2, 2}, {0, 1, 0, 1});
  it.image = &path;
  draw({it});
  const RgbaImage img = draw({it});
  EXPECT_EQ(pixel(img, 512, 320), (Px{0, 255, 0, 255}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing.png"), std::string::npos) << errors[0];
}

TEST_F(RenderFixture, TextIsDrawnFromItsAnchor) {
  const std::string hello = "Hello";
  auto inkColumns = [&](uint8_t align) {
    DrawItem t;
    t.kind = DrawKind::Text;
    t.origin = {0, 0};
    t.axisX = {0.5f, 0};
    t.axisY = {0, 0.5f};
    t.text = &hello;
    t.align = align;
    t.tint = {0, 0, 0, 1};
    const RgbaImage img = draw({t});
    int minX = 1024, maxX = -1, minY = 640, maxY = -1;
    for (int y = 0; y < 640; ++y)
      for (int x = 0; x < 1024; ++x)
        if (pixel(img, x, y) != kClear) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    // Glyphs 50 pixels high, centred on the anchor's row.
    EXPECT_GT(maxY, minY + 20);
    EXPECT_LT(maxY - minY, 60);
    EXPECT_LT(std::abs((minY + maxY) / 2 - 320), 12);
    return std::pair{minX, maxX};
  };
  const auto left = inkColumns(0), centre = inkColumns(1), right = inkColumns(2);
  EXPECT_GE(left.first, 512);
  EXPECT_GT(left.second, 512 + 80);
  EXPECT_LE(right.second, 512);
  EXPECT_LT(right.first, 512 - 80);
  EXPECT_LT(centre.first, 512);
  EXPECT_GT(centre.second, 512);
  EXPECT_LT(std::abs((centre.first + centre.second) / 2 - 512), 6);
  EXPECT_TRUE(errors.empty());
}

TEST_F(RenderFixture, MissingFontDrawsNoTextAndSaysSoOnce) {
  SoftwareRenderer noFont{textures, {.fontPath = dir.path("none.ttf"), .glyphs = openFreetypeGlyphs},
                          [this](std::string_view e) { errors.emplace_back(e); }};
  const std::string word = "Play";
  DrawItem t;
  t.kind = DrawKind::Text;
  t.axisX = {1, 0};
  t.axisY = {0, 1};
  t.text = &word;
  DrawList list;
  list.items = {t, t};
  RgbaImage img(1024, 640);
  noFont.render(list, img);
  noFont.render(list, img);
  for (int x = 0; x < 1024; x += 7) EXPECT_EQ(pixel(img, x, 320), kClear);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("none.ttf"), std::string::npos);
}

TEST_F(RenderFixture, DegenerateAndFarOffItemsAreSkipped) {
  DrawItem flat = shapeItem({0, 0}, {2, 0}, {1, 0, 0, 1});
  DrawItem far = shapeItem({1e30f, -1e30f}, {1e30f, 1e30f}, {1, 0, 0, 1});
  DrawItem nan = shapeItem({NAN, 0}, {1, 1}, {1, 0, 0, 1});
  const RgbaImage img = draw({flat, far, nan});
  EXPECT_EQ(pixel(img, 512, 320), kClear);
}

// Every pixel of a shape's box, against the outline itself: drawn exactly when the pixel
// centre is inside (centres within a hair of the outline are not judged). Mirrored axes
// and a partial horizontal fill walk the rows from the other side and cut them short.
TEST_F(RenderFixture, ShapesCoverThePixelsInsideTheirOutline) {
  struct Case {
    const char* name;
    uint8_t shape;
    bool mirrored;
    float fill;
  };
  const Case cases[] = {
      {"ellipse", 2, false, 1},          {"ellipse mirrored", 2, true, 1}, {"roundrect", 1, false, 1},
      {"roundrect mirrored", 1, true, 1}, {"ellipse filled 0.6", 2, false, 0.6f},
  };
  const float cx = 0.13f, cy = -0.07f, w = 5.3f, h = 2.9f;  // world units; 100 px each
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawItem it = shapeItem({cx, cy}, {w, h}, {1, 0, 0, 1}, c.shape);
    if (c.mirrored) {
      it.origin = {cx + w / 2, cy + h / 2};
      it.axisX = {-w, 0};
      it.axisY = {0, -h};
    }
    it.fill = c.fill;
    const RgbaImage img = draw({it});
    // Signed distance-like measure in world units: negative inside, positive outside.
    auto outside = [&](double x, double y) {
      const double u = (x - (cx - w / 2)) / w;  // 0..1 from the left edge
      double d;
      if (c.shape == 2) {
        const double du = (x - cx) / (w / 2), dv = (y - cy) / (h / 2);
        d = (std::sqrt(du * du + dv * dv) - 1) * (h / 2);
      } else {
        const double r = 0.25 * std::min(w, h);
        const double qx = std::max(std::abs(x - cx) - (w / 2 - r), 0.0);
        const double qy = std::max(std::abs(y - cy) - (h / 2 - r), 0.0);
        d = std::max(std::sqrt(qx * qx + qy * qy) - r, std::max(std::abs(x - cx) - w / 2, std::abs(y - cy) - h / 2));
      }
      if (c.fill < 1) d = std::max(d, (u - c.fill) * w);
      return d;
    };
    int wrong = 0;
    for (int py = 0; py < img.height; ++py)
      for (int px = 0; px < img.width; ++px) {
        const double d = outside((px + 0.5 - 512) / 100, (320 - (py + 0.5)) / 100);
        if (std::abs(d) < 1e-4) continue;
        if ((pixel(img, px, py) != kClear) != (d < 0) && ++wrong <= 3) ADD_FAILURE() << "pixel " << px << "," << py;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// A translucent flat colour over every byte value of every channel: each result is the
// colour mixed by its alpha with what was there.
TEST_F(RenderFixture, TranslucentShapesMixWithEveryBackgroundValue) {
  std::vector<DrawItem> items;
  for (int i = 0; i < 256; ++i) {  // one-pixel columns, each channel at byte value i
    const float b = static_cast<float>(i) / 255;
    items.push_back(shapeItem({(static_cast<float>(i) - 512 + 0.5f) / 100, 0}, {0.01f, 2}, {b, 1 - b, b, 1}));
  }
  const Color c{0.9f, 0.2f, 0.6f, 0.35f};
  items.push_back(shapeItem({0, 0}, {10.24f, 1}, c));
  const RgbaImage img = draw(items);
  for (int i = 0; i < 256; ++i) {
    const Px got = pixel(img, i, 320);
    const double keep = 1 - c.a;
    const Px want{static_cast<int>(std::lround(c.r * c.a * 255 + i * keep)),
                  static_cast<int>(std::lround(c.g * c.a * 255 + (255 - i) * keep)),
                  static_cast<int>(std::lround(c.b * c.a * 255 + i * keep)), 255};
    EXPECT_TRUE(near(got, want)) << "background " << i << ": " << got[0] << " " << got[1] << " " << got[2];
  }
}

TEST(PngIo, WritesAndReadsBackTheSamePixels) {
  test::TempDir dir;
  const RgbaImage q = quadrants();
  std::string why;
  ASSERT_TRUE(writePng(dir.path("q.png"), q, why)) << why;
  const auto back = readPng(dir.path("q.png"), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->width, 2);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->pixels, q.pixels);
}

TEST(PngIo, FailuresNameTheFile) {
  test::TempDir dir;
  std::string why;
  EXPECT_FALSE(readPng(dir.write("fake.png", "not a picture"), why));
  EXPECT_NE(why.find("fake.png"), std::string::npos) << why;
  EXPECT_FALSE(readPng(dir.path("absent.png"), why));
  EXPECT_NE(why.find("absent.png"), std::string::npos) << why;
  EXPECT_FALSE(writePng(dir.path("no/dir/out.png"), quadrants(), why));
  EXPECT_NE(why.find("out.png"), std::string::npos) << why;
  EXPECT_FALSE(writePng(dir.path("empty.png"), RgbaImage{}, why));
}

TEST(TextureStoreTest, RefusesPicturesWhoseBufferDoesNotMatchTheirSize) {
  TextureStore store{readPng};
  RgbaImage bad(2, 2);
  bad.pixels.resize(4);
  EXPECT_FALSE(store.put(1, bad));
  EXPECT_FALSE(store.put(0, quadrants()));
  EXPECT_EQ(store.byId(1), nullptr);
  EXPECT_TRUE(store.put(1, quadrants()));
  ASSERT_NE(store.byId(1), nullptr);
  EXPECT_EQ(store.byId(1)->width, 2);
}

// Rows are drawn in bands on several threads; the picture is the same with one thread or
// many, bands crossing pictures, text, turned quads and the letterbox alike.
TEST(RendererThreads, OneThreadOrManyDrawTheSamePicture) {
  test::TempDir dir;
  std::string why;
  ASSERT_TRUE(writePng(dir.path("q.png"), quadrants(), why)) << why;
  DrawList list;
  DrawItem picture = shapeItem({-1, 0.3f}, {3, 2.5f}, {1, 1, 1, 1});
  const std::string q = "q.png";
  picture.image = &q;
  DrawItem tinted = picture;
  tinted.origin = {1, -2};
  tinted.tint = {1, 0.5f, 0.5f, 0.7f};
  tinted.flipX = true;
  DrawItem turned = shapeItem({0, 0}, {2, 1}, {0, 0.6f, 1, 0.8f}, 1);
  turned.axisX = {1.4f, 1.4f};
  turned.axisY = {-0.7f, 0.7f};
  DrawItem label;
  label.kind = DrawKind::Text;
  const std::string words = "Well done!";
  label.text = &words;
  label.origin = {0, -0.1f};
  label.axisX = {0.6f, 0};
  label.axisY = {0, 0.6f};
  label.shapeColor = {0.2f, 0.1f, 0.3f, 1};
  list.items = {picture, tinted, turned, shapeItem({3, 2}, {1.5f, 1.5f}, {1, 0.8f, 0, 1}, 2), label};

  auto drawWith = [&](int threads) {
    TextureStore textures(readPng, dir.path(""));
    RendererSettings settings;
    settings.threads = threads;
    settings.glyphs = openFreetypeGlyphs;
    SoftwareRenderer renderer(textures, settings);
    RgbaImage img(1100, 640);
    renderer.render(list, img);
    return img.pixels;
  };
  const std::vector<uint8_t> one = drawWith(1);
  EXPECT_EQ(drawWith(3), one);
  EXPECT_EQ(drawWith(8), one);
}

// Preloaded files are read in the background. Beyond the memory budget the least recently used
// go (never one of the current frame) and are read again when they show once more; an
// unreadable file is reported once only.
TEST(TextureStoreTest, KeepsFilesWithinItsBudgetAndReadsLetGoFilesAgain) {
  test::TempDir dir;
  std::string why;
  for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(writePng(dir.path(name), quadrants(), why)) << why;
  std::vector<std::string> errors;
  TextureStore store(readPng, dir.path(""), [&](std::string_view e) { errors.emplace_back(e); });
  const size_t one = quadrants().pixels.size();
  store.setBudget(2 * one);

  store.preload({"a.png", "b.png"});
  for (int i = 0; i < 1000 && store.bytesKept() < 2 * one; ++i) {  // read on the store's own thread
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    store.beginFrame();
  }
  EXPECT_EQ(store.bytesKept(), 2 * one);
  store.beginFrame();
  ASSERT_NE(store.byPath("b.png"), nullptr);
  ASSERT_NE(store.byPath("c.png"), nullptr);  // "a.png", unused in this frame, goes
  EXPECT_EQ(store.bytesKept(), 2 * one);
  EXPECT_NE(store.byPath("a.png"), nullptr);  // read again; all three are this frame's now
  EXPECT_EQ(store.bytesKept(), 3 * one);

  EXPECT_EQ(store.byPath("missing.png"), nullptr);
  store.beginFrame();
  store.byPath("a.png");
  store.beginFrame();
  EXPECT_EQ(store.byPath("missing.png"), nullptr);
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace lr
