// Scrolling backgrounds, placed on scene objects by the scene content: a constant drift, a
// slide that repeats every tile length, and a texture that scrolls on a shared material.
// The repeating ones follow the application's total running time, not the scene's.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace lr::game {

// Drifts its object along its own axes at speed * direction units per second.
class ScrollScript : public Behaviour {
  LR_COMPONENT(ScrollScript)
 public:
  Vec2 speed{3, 0};
  Vec2 direction{-1, 0};
  void update() override;
};

// Slides its object left from where it started by up to tileSizeZ units, then jumps back.
class Done_BGScroller : public Behaviour {
  LR_COMPONENT(Done_BGScroller)
 public:
  float scrollSpeed = 0;  // units per second
  float tileSizeZ = 0;    // length of the repeating stretch
  Vec3 startPosition{};   // world position when it started
  void start() override;
  void update() override;
};

// Scrolls the texture of its object's shared material and starts the two particle effects
// that go with it ("collision" and "partical1").
class bgScrollling : public Behaviour {
  LR_COMPONENT(bgScrollling)
 public:
  float speed = 0;  // texture widths per second
  void start() override;
  void update() override;
};

}  // namespace lr::game
