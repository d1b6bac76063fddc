// Box collider in the object's local frame. Pointer presses hit any enabled collider;
// trigger contacts are reported when at least one of the two is a trigger.
#pragma once

#include "platform/core/math.h"

namespace lr {

struct BoxCollider {
  Vec2 size{1, 1};
  Vec2 offset{0, 0};
  bool isTrigger = false;
  bool enabled = true;
};

}  // namespace lr
