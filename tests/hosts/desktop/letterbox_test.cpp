/*
 * Checks that the fitted box turns window points into design points and back, for windows of the
 * design's shape, wider, taller or without area.
 */
#include <gtest/gtest.h>

#include "hosts/desktop/letterbox.h"

namespace lr {
namespace {

// Window pixels (origin top-left) to design pixels (1024 x 640, origin bottom-left) and back
// (scripted input aims its events with the way back).
TEST(Letterbox, MapsWindowPixelsThroughTheBars) {
  struct Case {
    const char* what;
    int w, h;
    Vec2 window, design;
  };
  // At 2048 x 640 the scale stays 1 and each side bar is (2048 - 1024) / 2 = 512 wide, so window x
  // 256 gives 256 - 512 = -256: points on a bar are not clamped.
  const Case cases[] = {
      {"exact, top-left", 1024, 640, {0, 0}, {0, 640}},
      {"exact, bottom-right", 1024, 640, {1024, 640}, {1024, 0}},
      {"exact, centre", 1024, 640, {512, 320}, {512, 320}},
      {"double size, centre", 2048, 1280, {1024, 640}, {512, 320}},
      {"double size, bottom-left", 2048, 1280, {0, 1280}, {0, 0}},
      {"wide, picture's left edge", 2048, 640, {512, 0}, {0, 640}},
      {"wide, picture's right edge", 2048, 640, {1536, 640}, {1024, 0}},
      {"wide, on the left bar", 2048, 640, {256, 320}, {-256, 320}},
      {"tall, picture's top edge", 1024, 1000, {0, 180}, {0, 640}},
      {"tall, picture's bottom edge", 1024, 1000, {1024, 820}, {1024, 0}},
      {"tall half size, centre", 512, 1000, {256, 500}, {512, 320}},
  };
  for (const Case& c : cases) {
    const Letterbox box = Letterbox::fit(c.w, c.h);
    const Vec2 d = box.toDesign(c.window), w = box.toWindow(c.design);
    EXPECT_NEAR(d.x, c.design.x, 1e-3) << c.what;
    EXPECT_NEAR(d.y, c.design.y, 1e-3) << c.what;
    EXPECT_NEAR(w.x, c.window.x, 1e-3) << c.what;
    EXPECT_NEAR(w.y, c.window.y, 1e-3) << c.what;
  }
}

// A 0 x 0 window maps as if at scale 1 without bars, so the result stays finite: y 40 becomes 640
// - 40 = 600.
TEST(Letterbox, WindowWithNoAreaKeepsTheDesignMapping) {
  const Vec2 d = Letterbox::fit(0, 0).toDesign({100, 40});
  EXPECT_FLOAT_EQ(d.x, 100);
  EXPECT_FLOAT_EQ(d.y, 600);
}

}  // namespace
}  // namespace lr
