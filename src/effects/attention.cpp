/*
 * Animates objects from their own components and lets the pointer turn one of them. The tween
 * components hand their motion to rt().tweens() in start() and keep no state of their own.
 * BlinkEffect and ReadyEffect instead run a coroutine that switches the object's alpha between
 * waits. RotateAxix stores an angle on press and subtracts it on each drag, so the press has to
 * come first. Each info() builds its class description on the first call and returns that same
 * static object afterwards.
 */
#include "effects/attention.h"

#include <cmath>

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"

namespace lr::game {

// ---------------------------------------------------------------- tween effects
// Each issues one request on its own object: world space, no delay, no completion.

const ClassInfo& ButtonEffect::info() {
  static const ClassInfo ci = ClassBuilder<ButtonEffect>("ButtonEffect").build();
  return ci;
}

void ButtonEffect::start() {
  // Tilting first gives the ping-pong its other end: an object placed at 0 degrees rocks between 5
  // and -5 instead of 0 and -5.
  gameObject().Rotate({0, 0, 5});
  rt().tweens().RotateTo(gameObject(),
                         {.z = -5.0f, .speed = 45.0f, .ease = Ease::linear, .looptype = LoopType::pingPong});
}

const ClassInfo& ScaleBtnEffect::info() {
  static const ClassInfo ci = ClassBuilder<ScaleBtnEffect>("ScaleBtnEffect").build();
  return ci;
}

void ScaleBtnEffect::start() {
  // The 1.1 is a scale to reach, not a factor: an object that starts at scale 2 shrinks towards
  // it.
  rt().tweens().ScaleTo(
      gameObject(), {.x = 1.1f, .y = 1.1f, .time = 0.5f, .ease = Ease::easeOutElastic, .looptype = LoopType::pingPong});
}

const ClassInfo& LoopRotate::info() {
  static const ClassInfo ci = ClassBuilder<LoopRotate>("LoopRotate").build();
  return ci;
}

void LoopRotate::start() {
  rt().tweens().RotateTo(gameObject(),
                         {.z = -1800.0f, .speed = 300.0f, .ease = Ease::linear, .looptype = LoopType::loop});
}

const ClassInfo& Rotation::info() {
  static const ClassInfo ci = ClassBuilder<Rotation>("Rotation").build();
  return ci;
}

void Rotation::start() {
  gameObject().Rotate({0, 0, 5});
  rt().tweens().RotateTo(gameObject(), {.z = -15000.0f, .speed = 20.0f, .ease = Ease::linear});
}

const ClassInfo& ArrowEffect::info() {
  static const ClassInfo ci = ClassBuilder<ArrowEffect>("ArrowEffect").build();
  return ci;
}

void ArrowEffect::start() {
  rt().tweens().ScaleTo(gameObject(),
                        {.x = 0.98f, .speed = 0.1f, .ease = Ease::linear, .looptype = LoopType::pingPong});
}

const ClassInfo& DownArrowEffect::info() {
  static const ClassInfo ci = ClassBuilder<DownArrowEffect>("DownArrowEffect").build();
  return ci;
}

void DownArrowEffect::start() {
  // Read once, so the target stays fixed even if something else moves the object later. From y 3
  // the object heads for 2.8.
  const Vec3 p = gameObject().position();
  rt().tweens().MoveTo(
      gameObject(),
      {.x = p.x, .y = p.y - 0.2f, .z = 0.0f, .time = 0.5f, .ease = Ease::easeOutSine, .looptype = LoopType::pingPong});
}

const ClassInfo& LeftArrowEffect::info() {
  static const ClassInfo ci = ClassBuilder<LeftArrowEffect>("LeftArrowEffect").build();
  return ci;
}

void LeftArrowEffect::start() {
  const Vec3 p = gameObject().position();
  rt().tweens().MoveTo(
      gameObject(),
      {.x = p.x + 0.2f, .y = p.y, .z = 0.0f, .time = 0.5f, .ease = Ease::easeOutSine, .looptype = LoopType::pingPong});
}

// ---------------------------------------------------------------- blinking effects
// Each cycle ends by starting a fresh routine, so nothing piles up while the object lives.

const ClassInfo& BlinkEffect::info() {
  static const ClassInfo ci = ClassBuilder<BlinkEffect>("BlinkEffect").field("time", &BlinkEffect::time).build();
  return ci;
}

void BlinkEffect::start() { StartCoroutine(blinkEffect(), "blinkEffect"); }

Routine BlinkEffect::blinkEffect() {
  // Hidden first, then visible, each for a fresh random wait of up to a second. Both waits
  // overwrite time beforehand, so a value loaded into that field does not set the pace.
  setAlpha(gameObject(), 0);
  time = rt().random().Range(0.0f, 1.0f);
  co_await wait(time);
  setAlpha(gameObject(), 1);
  time = rt().random().Range(0.0f, 1.0f);
  co_await wait(time);
  StartCoroutine(blinkEffect(), "blinkEffect");
}

const ClassInfo& ReadyEffect::info() {
  static const ClassInfo ci = ClassBuilder<ReadyEffect>("ReadyEffect").build();
  return ci;
}

void ReadyEffect::start() { StartCoroutine(readyEff(), "readyEff"); }

// Waiting comes first, so the object keeps its initial alpha for 0.2 seconds. The restarted
// routine's first wait is also the hidden phase, making a full cycle about 0.4 seconds.
Routine ReadyEffect::readyEff() {
  co_await wait(0.2f);
  setAlpha(gameObject(), 1);
  co_await wait(0.2f);
  setAlpha(gameObject(), 0);
  StartCoroutine(readyEff(), "readyEff");
}

// ---------------------------------------------------------------- drag-to-turn

const ClassInfo& RotateAxix::info() {
  static const ClassInfo ci = ClassBuilder<RotateAxix>("RotateAxix").field("baseAngle", &RotateAxix::baseAngle).build();
  return ci;
}

Vec2 RotateAxix::pointerOffset() const {
  const Vec3 self = rt().camera().WorldToScreenPoint(gameObject().position());
  const Vec2 pointer = rt().pointerScreen();
  return {pointer.x - self.x, pointer.y - self.y};
}

// The angle between the pointer and the object's right axis is kept at the press, so the
// object follows the pointer's sweep without jumping to face it.
void RotateAxix::onPointerDown() {
  rt().info("123");
  const Vec2 d = pointerOffset();
  const Vec2 r = gameObject().right();
  // With the pointer at 90 degrees and the right axis at 30, this keeps 60; dragging the pointer
  // to 120 then turns the object to 60.
  baseAngle = std::atan2(d.y, d.x) * kRadToDeg - std::atan2(r.y, r.x) * kRadToDeg;
}

void RotateAxix::onPointerDrag() {
  const Vec2 d = pointerOffset();
  // Sets the whole rotation, so x and y tilt become 0. When atan2 jumps from 180 to -180 the
  // result shifts by a full turn, which is the same orientation.
  gameObject().setEulerAngles({0, 0, std::atan2(d.y, d.x) * kRadToDeg - baseAngle});
}

}  // namespace lr::game
