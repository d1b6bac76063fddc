// Runtime: pointer dispatch (press, drag, release to the pressed object), the hit test
// with its press margin (press areas grown to a minimum size), what takes a touch, and the
// clicks of tap buttons and UI buttons.
#include "platform/scene/runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/collider_quad.h"

namespace lr {

bool Runtime::drawnAbove(const GameObject& a, const GameObject& b) {
  const auto order = [](const GameObject& o) { return o.sprite ? o.sprite->sortingOrder : o.image ? o.image->sortingOrder : 0; };
  // Highest sorting order first, then the nearest z (the camera looks toward +z), then the later object.
  if (order(a) != order(b)) return order(a) > order(b);
  const float za = a.position().z, zb = b.position().z;
  if (za != zb) return za < zb;
  return a.order_ > b.order_;
}

GameObject* Runtime::exactHit(Vec3 world) const {
  GameObject* best = nullptr;
  for (const Slot& sl : slots_) {
    GameObject* o = sl.obj.get();
    if (!o || !collidable(*o) || pictureHidden(*o)) continue;
    const Vec3 local = o->inverseTransformPoint(world);
    const BoxCollider& c = *o->collider;
    if (std::fabs(local.x - c.offset.x) > c.size.x / 2 || std::fabs(local.y - c.offset.y) > c.size.y / 2) continue;
    if (!best || drawnAbove(*o, *best)) best = o;
  }
  return best;
}

// The topmost collider under the point when it answers a press; otherwise the nearest
// centre among the things that answer whose press area holds the point and that are drawn
// above the collider hit (a panel keeps the buttons under it); otherwise that collider.
// An object whose picture is hidden is passed over: what the child cannot see does not take
// the press from what it can see.
GameObject* Runtime::hitTest(Vec3 world) const {
  GameObject* exact = exactHit(world);
  if (exact && takesTouch(*exact)) return exact;
  const Vec2 p{world.x, world.y};
  GameObject* best = nullptr;
  float bestDistance = 0;
  for (const Slot& sl : slots_) {
    GameObject* o = sl.obj.get();
    if (!o || !collidable(*o) || pictureHidden(*o) || !takesTouch(*o) || (exact && !drawnAbove(*o, *exact))) continue;
    const PressArea area = pressArea(*o);
    if (!area.contains(p)) continue;
    const Vec2 d = p - area.center;
    const float distance = d.x * d.x + d.y * d.y;
    if (!best || distance < bestDistance || (distance == bestDistance && drawnAbove(*o, *best))) {
      best = o;
      bestDistance = distance;
    }
  }
  return best ? best : exact;
}

PressArea Runtime::pressArea(const GameObject& obj) const {
  if (!obj.collider) return {};
  const Quad q = colliderQuad(obj);
  Vec2 lo = q.p[0], hi = q.p[0];
  for (const Vec2& c : q.p) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  const Vec2 asked = obj.collider->press;
  const Vec2 size{std::max({hi.x - lo.x, asked.x, kMinPressSize}), std::max({hi.y - lo.y, asked.y, kMinPressSize})};
  return {(lo + hi) * 0.5f, size};
}

bool Runtime::takesTouch(const GameObject& obj) const {
  if (obj.tapButton && obj.tapButton->enabled()) return true;
  if (obj.button && obj.button->interactable()) return true;
  for (const auto& c : obj.components_)
    if (!c->removed_ && c->takesPointer()) return true;
  return false;
}

// A sprite or UI image that is switched off or fully transparent; an object without a
// picture (a pure hit box) is never hidden.
bool Runtime::pictureHidden(const GameObject& obj) {
  if (obj.sprite) return !obj.sprite->enabled || obj.sprite->color.a <= 0;
  if (obj.image) return !obj.image->enabled() || obj.image->color.a <= 0;
  return false;
}

void Runtime::pointerPhase() {
  const bool down = input_.pointerDown;
  const bool pressEdge = down && !prevPointerDown_;
  const bool releaseEdge = !down && prevPointerDown_;
  prevPointerDown_ = down;
  auto send = [&](GameObject& o, int kind) {
    static constexpr const char* kNames[] = {"onPointerDown", "onPointerDrag", "onPointerUp"};
    ++walking_;
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Behaviour* c = o.components_[k].get();
      if (c->removed_ || !c->started_) continue;
      dispatch(c->classInfo().name, kNames[kind], [&] {
        if (kind == 0)
          c->onPointerDown();
        else if (kind == 1)
          c->onPointerDrag();
        else
          c->onPointerUp();
      });
      if (o.destroyPending_) break;
    }
    --walking_;
  };

  pressMissed_ = false;
  if (pressEdge) {
    GameObject* hit = hitTest(pointerWorld());
    pressed_ = hit ? hit->id_ : ObjectId{};
    pressMissed_ = !hit || !takesTouch(*hit);
    if (hit) send(*hit, 0);
    return;
  }
  GameObject* held = get(pressed_);
  if (held && (held->destroyPending_ || !held->activeInHierarchy())) held = nullptr;
  if (down && held) {
    send(*held, 1);
  } else if (releaseEdge && held) {
    send(*held, 2);
    // A tap: the release lands on the object that got the press.
    if (!held->destroyPending_ && hitTest(pointerWorld()) == held) {
      if (held->tapButton && held->tapButton->enabled()) fireButton(*held, *held->tapButton);
      if (held->button && held->button->interactable()) fireButton(*held, *held->button);
    }
  }
  if (releaseEdge) pressed_ = {};
}

void Runtime::fireButton(GameObject& self, const ClickBinding& click) {
  if (click.method.empty()) return;
  GameObject* t = click.target ? get(click.target.id) : &self;
  if (!t || t->destroyPending_) {
    error("object not found: (tap target of " + self.name_ + ")");
    return;
  }
  if (click.hasArgument)
    callMethod(*t, click.method, click.argument, CallVia::Tap);
  else
    callMethod(*t, click.method, CallVia::Tap);
}

}  // namespace lr
