// Where the 16:10 picture sits in a window of any shape, and how window pixels map back to the
// design pixels the runtime reads (1024 x 640, origin bottom-left). The rectangle is rounded
// the way the software renderer rounds it, so a click lands on what is drawn.
#pragma once

#include "platform/core/math.h"

namespace lr {

struct Letterbox {
  static constexpr float kDesignWidth = 1024, kDesignHeight = 640;

  // The picture's rectangle in window pixels (origin top-left).
  float x0 = 0, y0 = 0, width = kDesignWidth, height = kDesignHeight;

  static Letterbox fit(int windowWidth, int windowHeight);
  // Points on the bars map outside 0..1024 x 0..640, as they would off a screen's edge.
  Vec2 toDesign(Vec2 window) const;
  // The inverse: the window point (in pixels, origin top-left) that shows a design point.
  Vec2 toWindow(Vec2 design) const;
};

}  // namespace lr
