/*
 * Moves objects with the pointer and fits parts into their slots. A press stores the offset from
 * pointer to object, each drag step adds it back to the pointer's world point, and a release puts
 * a DragBase object back at the position and sorting order taken in start. DragBase calls its
 * hooks at fixed points of these three steps; SlotPartDrag uses them to tint the slot and to run
 * the snap test at every drag step.
 */
#include "stages/drag/drag.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"

namespace lr::game {

namespace {
// A release closer than this to where the object started is a tap on it, not a miss.
constexpr float kMissDistance = 0.1f;
}  // namespace

// Tokens count up from 1 and are not reused after an unsubscribe, so an old token cannot remove
// someone else's callback.
DragEvent::Token DragEvent::subscribe(std::function<void()> fn) {
  subs_.emplace_back(next_, std::move(fn));
  return next_++;
}

void DragEvent::unsubscribe(Token t) {
  auto it = std::find_if(subs_.begin(), subs_.end(), [t](const auto& s) { return s.first == t; });
  if (it != subs_.end()) subs_.erase(it);
}

void DragEvent::raise() {
  // A callback may subscribe or unsubscribe; walk a copy.
  if (subs_.empty()) return;
  // Because of the copy, a callback unsubscribed during the round still runs in it, and one added
  // waits for the next raise.
  auto copy = subs_;
  for (auto& s : copy) s.second();
}

Vec3 pointerWorldPoint(const Behaviour& b, Vec3 screenPoint) {
  const Vec2 s = b.rt().pointerScreen();
  return b.rt().camera().ScreenToWorldPoint({s.x, s.y, screenPoint.z});
}

// ---------------------------------------------------------------- Drag

const ClassInfo& Drag::info() {
  static const ClassInfo ci = ClassBuilder<Drag>("Drag").build();
  return ci;
}

void Drag::onPointerDown() {
  // Keeps the grabbed point under the pointer: an object at x = 2 pressed at 1.5 gets offset 0.5,
  // so a pointer at 3 places it at 3.5 instead of jumping to 3.
  offset = gameObject().position() - pointerWorldPoint(*this, screenPoint);
  ActionDownEvent.raise();
}

void Drag::onPointerDrag() {
  const Vec3 p = pointerWorldPoint(*this, screenPoint) + offset;
  gameObject().setPosition({p.x, p.y, 0});
  ActionMoveEvent.raise();
}

void Drag::onPointerUp() {
  rt().setCursorVisible(true);
  ActionUpEvent.raise();
}

// ---------------------------------------------------------------- the variants' core

void DragBase::start() {
  Pos = gameObject().position();
  sort = gameObject().mustSprite().sortingOrder;
}

void DragBase::onPointerDown() {
  beforePress();
  // Paused before the offset is measured, so a running tween does not move the object away from
  // the position used for it.
  rt().tweens().Pause(gameObject());
  afterPause();
  offset = gameObject().position() - pointerWorldPoint(*this, screenPoint);
  gameObject().mustSprite().setSortingOrder(heldSortingOrder());
  afterPress();
  ActionDownEvent.raise();
}

void DragBase::onPointerDrag() {
  const Vec3 p = pointerWorldPoint(*this, screenPoint) + offset;
  gameObject().setPosition({p.x, p.y, 0});
  afterPlace(p);
  ActionMoveEvent.raise();
}

void DragBase::onPointerUp() {
  beforeResume();
  rt().tweens().Resume(gameObject());
  afterResume();
  rt().setCursorVisible(true);
  gameObject().mustSprite().setSortingOrder(sort);
  // Read before the object goes back to Pos, or the distance would be zero. Each axis is tested
  // alone: 0.05 off on both is a silent tap, 0.3 off on x alone counts as a miss.
  const Vec3 dropped = gameObject().position();
  if (hasPlace() && (std::fabs(dropped.x - Pos.x) > kMissDistance || std::fabs(dropped.y - Pos.y) > kMissDistance))
    if (GameObject* boing = rt().tryFind("boing"); boing && boing->audio) boing->audio->Play();
  gameObject().setPosition(Pos);
  ActionUpEvent.raise();
}

bool DragBase::insideWindow(float xLow, float yLow, float xHigh, float yHigh) const {
  const Vec3 p = gameObject().position();
  return p.x > xLow && p.y > yLow && p.x < xHigh && p.y < yHigh;
}

bool DragBase::placeSpritesCore(std::string_view first_object, std::string_view second_object) {
  GameObject& part = find(first_object);
  GameObject& slot = find(second_object);
  if (!(part.position().x > slot.position().x - 0.4f && part.position().y > slot.position().y - 0.4f &&
        part.position().x < slot.position().x + 0.4f && part.position().y < slot.position().y + 0.4f))
    return false;
  // With the component gone, the release no longer sends the part back to Pos or hides the slot
  // again through beforeResume. It does not restore the sorting order either, so that is set
  // below.
  rt().RemoveComponent(*this);
  find("task").mustAudio().Play();
  GameObject& star = find("star");
  star.setPosition(slot.position());
  star.mustParticles().Play();
  setAlpha(part, 0);
  part.mustCollider().enabled = false;  // the fitted part is gone from view; nothing of it is left to touch
  setAlpha(slot, 1);
  gameObject().mustSprite().setSortingOrder(0);
  return true;
}

// ---------------------------------------------------------------- the part variants

std::string SlotPartDrag::slotName() const { return gameObject().name() + "a"; }

void SlotPartDrag::afterPress() { setAlpha(find(slotName()), slotAlpha()); }

void SlotPartDrag::afterPlace(Vec3 /*p*/) { place_sprites(gameObject().name(), slotName()); }

void SlotPartDrag::beforeResume() { setAlpha(find(slotName()), 0); }

void SlotPartDrag::place_sprites(std::string_view first_object, std::string_view second_object) {
  if (placeSpritesCore(first_object, second_object)) snapped();
}

}  // namespace lr::game
