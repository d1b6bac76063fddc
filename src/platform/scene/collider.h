// Box collider in the object's local frame. Pointer presses hit any enabled collider;
// trigger contacts are reported when at least one of the two is a trigger.
#pragma once

#include <cmath>

#include "platform/core/math.h"

namespace lr {

// The least press area, in world units a side, of anything that answers a touch: a small
// child's fingertip is wider than many pictures (one unit is about 11 mm on a phone).
inline constexpr float kMinPressSize = 1.1f;

struct BoxCollider {
  Vec2 size{1, 1};
  Vec2 offset{0, 0};
  bool isTrigger = false;
  bool enabled = true;
  // The press area this object asks for, world units, centred on the box; the runtime
  // gives an object that answers a touch at least kMinPressSize either way. Presses only:
  // trigger contacts use the box.
  Vec2 press{0, 0};
};

// A press area in world units, axis-aligned.
struct PressArea {
  Vec2 center, size;
  bool contains(Vec2 p) const {
    return std::fabs(p.x - center.x) <= size.x / 2 && std::fabs(p.y - center.y) <= size.y / 2;
  }
};

}  // namespace lr
