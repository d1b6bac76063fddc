/*
 * Two components that check their conditions every frame and keep no progress of their own.
 * TouchAnswer takes the missed press from the runtime and answers it at the pointer's place.
 * WorkClears stores its progress in the sprite's alpha, so work that is interrupted goes on from
 * where it stopped.
 */
#include "effects/touch_answer.h"

#include <algorithm>
#include <cmath>

#include "platform/media/audio.h"
#include "platform/media/particles.h"
#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"

namespace lr::game {

const ClassInfo& TouchAnswer::info() {
  static const ClassInfo ci = ClassBuilder<TouchAnswer>("TouchAnswer")
                                  .field("sparkle", &TouchAnswer::sparkle)
                                  .field("sound", &TouchAnswer::sound)
                                  .build();
  return ci;
}

// Runs after the pointer phase, so pressMissed tells this frame's press.
void TouchAnswer::update() {
  if (!rt().pressMissed()) return;
  GameObject& s = get(sparkle);
  const Vec3 finger = rt().pointerWorld();
  // Only x and y follow the finger; keeping z leaves the sparkle at the depth the scene gave it.
  s.setPosition({finger.x, finger.y, s.position().z});
  s.mustParticles().Play();
  get(sound).mustAudio().Play();
}

const ClassInfo& WorkClears::info() {
  static const ClassInfo ci = ClassBuilder<WorkClears>("WorkClears")
                                  .field("tool", &WorkClears::tool)
                                  .field("sound", &WorkClears::sound)
                                  .field("radius", &WorkClears::radius)
                                  .field("seconds", &WorkClears::seconds)
                                  .build();
  return ci;
}

// The tint is set directly, not through the traced tint change: it fades every frame.
void WorkClears::update() {
  SpriteRenderer& sprite = gameObject().mustSprite();
  if (sprite.color.a <= 0 || !get(sound).mustAudio().isPlaying()) return;
  const Vec3 t = get(tool).position(), p = gameObject().position();
  // The reach is a square, not a circle: with radius 0.3 a tool 0.25 away on both axes counts,
  // though it is about 0.35 away in a straight line.
  if (std::fabs(t.x - p.x) > radius || std::fabs(t.y - p.y) > radius) return;
  // With seconds at 3, a frame of 0.03 s takes 0.01 off the alpha. The clamp ends the fade at
  // exactly 0, and the check at the top then skips the work.
  sprite.color.a = std::max(0.0f, sprite.color.a - rt().deltaTime() / seconds);
}

}  // namespace lr::game
