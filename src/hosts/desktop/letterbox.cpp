/*
 * Fits the design picture's shape into a window and converts points both ways through the
 * rectangle that fit() returns, flipping y between the two origins.
 */
#include "hosts/desktop/letterbox.h"

#include <cmath>

namespace lr {

Letterbox Letterbox::fit(int windowWidth, int windowHeight) {
  constexpr float kAspect = kDesignWidth / kDesignHeight;
  const float w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
  int vw = windowWidth, vh = windowHeight;
  // A window wider than the design shape is bound by its height: 1920 x 1080 gives a picture 1728
  // wide with x0 = 96.
  if (w > h * kAspect)
    vw = static_cast<int>(std::lround(h * kAspect));
  else
    vh = static_cast<int>(std::lround(w / kAspect));
  if (vw <= 0 || vh <= 0) return {};  // a window with no area: keep the design mapping
  return {.x0 = static_cast<float>((windowWidth - vw) / 2),
          .y0 = static_cast<float>((windowHeight - vh) / 2),
          .width = static_cast<float>(vw),
          .height = static_cast<float>(vh)};
}

Vec2 Letterbox::toDesign(Vec2 window) const {
  return {(window.x - x0) * kDesignWidth / width, kDesignHeight - (window.y - y0) * kDesignHeight / height};
}

Vec2 Letterbox::toWindow(Vec2 design) const {
  return {x0 + design.x * width / kDesignWidth, y0 + (kDesignHeight - design.y) * height / kDesignHeight};
}

}  // namespace lr
