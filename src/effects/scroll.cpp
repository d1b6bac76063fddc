/*
 * Moves backgrounds in two ways. ScrollScript adds a small step to its object's position every
 * frame, so its path builds up from frame times. The other two classes work their offset out
 * afresh from the runtime's clock and wrap it with repeat(), so no error builds up over frames and
 * a slow frame leaves no lag.
 */
#include "effects/scroll.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"

namespace lr::game {

namespace {

// t wrapped into [0, length).
float repeat(double t, float length) { return static_cast<float>(t - std::floor(t / length) * length); }

}  // namespace

const ClassInfo& ScrollScript::info() {
  static const ClassInfo ci = ClassBuilder<ScrollScript>("ScrollScript")
                                  .field("speed", &ScrollScript::speed)
                                  .field("direction", &ScrollScript::direction)
                                  .build();
  return ci;
}

void ScrollScript::update() {
  // The z part is 0, so the drift keeps the object's depth. With the default values x is 3 * -1 =
  // -3 units per second and y stays 0.
  const Vec3 velocity{speed.x * direction.x, speed.y * direction.y, 0};
  gameObject().Translate(velocity * rt().deltaTime());
}

const ClassInfo& Done_BGScroller::info() {
  static const ClassInfo ci = ClassBuilder<Done_BGScroller>("Done_BGScroller")
                                  .field("scrollSpeed", &Done_BGScroller::scrollSpeed)
                                  .field("tileSizeZ", &Done_BGScroller::tileSizeZ)
                                  .field("startPosition", &Done_BGScroller::startPosition)
                                  .build();
  return ci;
}

// Replaces whatever value the scene gave the field; update() measures its slide from here, not
// from the current position.
void Done_BGScroller::start() { startPosition = gameObject().position(); }

void Done_BGScroller::update() {
  // At 7 s with speed 2 and tile 5, 14 wraps to 4 and the object stands 4 units left of its start.
  // tileSizeZ must be set above its default of 0, because repeat() divides by it.
  const float d = repeat(rt().time() * scrollSpeed, tileSizeZ);
  gameObject().setPosition(startPosition + Vec3{-d, 0, 0});
}

const ClassInfo& bgScrollling::info() {
  static const ClassInfo ci = ClassBuilder<bgScrollling>("bgScrollling").field("speed", &bgScrollling::speed).build();
  return ci;
}

void bgScrollling::start() {
  for (const char* name : {"collision", "partical1"}) {
    ParticleSystem& ps = find(name).mustParticles();
    ps.sortingOrder = 50;
    ps.Play();
  }
}

void bgScrollling::update() {
  const float x = repeat(rt().time() * speed, 1);
  // Built in place: this runs every frame and allocates nothing.
  static constexpr std::string_view kPrefix = "X1 :";
  // The prefix takes 4 characters and leaves 44, more than the shortest form of a float needs, so
  // the conversion's error code is not looked at.
  char line[48];
  std::memcpy(line, kPrefix.data(), kPrefix.size());
  const auto end = std::to_chars(line + kPrefix.size(), line + sizeof line, x).ptr;
  // The text has no terminating zero, so its length has to come from the end pointer.
  rt().info(std::string_view(line, static_cast<size_t>(end - line)));
  gameObject().mustMaterial().setTextureOffset({x, 0});
}

}  // namespace lr::game
