// Runtime: fixed steps and triggers: the colliders' world quads, their overlaps, and the
// enter / stay / exit calls of each step.
#include "platform/scene/runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/collider_quad.h"

namespace lr {

Quad colliderQuad(const GameObject& o) {
  const BoxCollider& c = *o.collider;
  const float x0 = c.offset.x - c.size.x / 2, x1 = c.offset.x + c.size.x / 2;
  const float y0 = c.offset.y - c.size.y / 2, y1 = c.offset.y + c.size.y / 2;
  Quad q;
  const Affine2 world = o.worldAffine();  // once for the four corners
  const Vec3 a = world.apply({x0, y0, 0}), b = world.apply({x1, y0, 0});
  const Vec3 cc = world.apply({x1, y1, 0}), d = world.apply({x0, y1, 0});
  q.p[0] = {a.x, a.y};
  q.p[1] = {b.x, b.y};
  q.p[2] = {cc.x, cc.y};
  q.p[3] = {d.x, d.y};
  return q;
}

namespace {

// Separating-axis test of two convex quads.
bool overlap(const Quad& a, const Quad& b) {
  for (const Quad* q : {&a, &b}) {
    for (int i = 0; i < 2; ++i) {
      const Vec2 e = q->p[(i + 1) % 4] - q->p[i];
      const Vec2 n{-e.y, e.x};
      float amin = INFINITY, amax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
      for (int k = 0; k < 4; ++k) {
        const float pa = a.p[k].x * n.x + a.p[k].y * n.y;
        const float pb = b.p[k].x * n.x + b.p[k].y * n.y;
        amin = std::min(amin, pa);
        amax = std::max(amax, pa);
        bmin = std::min(bmin, pb);
        bmax = std::max(bmax, pb);
      }
      if (amax < bmin || bmax < amin) return false;
    }
  }
  return true;
}

// The box of a quad, a little wider than the quad: the overlap test of the quads, not the
// boxes, decides, and its rounding must never find a contact that the boxes ruled out.
Box paddedBox(const Quad& q) {
  Box b{q.p[0].x, q.p[0].y, q.p[0].x, q.p[0].y};
  for (const Vec2& p : q.p) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
  const float pad = 1e-5f * (1 + std::max({std::fabs(b.x0), std::fabs(b.y0), std::fabs(b.x1), std::fabs(b.y1)}));
  return {b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad};
}

uint64_t idKey(ObjectId id) { return uint64_t{id.index} << 32 | id.gen; }

}  // namespace

bool collidable(const GameObject& o) {
  return o.collider && o.collider->enabled && !o.destroyed() && o.activeInHierarchy();
}

void Runtime::fixedSteps() {
  physicsAccum_ += dt_;
  const double step = config_.fixedStep;
  while (physicsAccum_ + 1e-7 >= step) {
    physicsAccum_ -= step;
    physicsStep();
  }
}

void Runtime::physicsStep() {
  // Detect first, then report, so what the callbacks change counts from the next step.
  refreshPartLists();
  colliders_.clear();
  for (GameObject* o : partLists_.colliders)
    if (collidable(*o)) colliders_.push_back(o);
  quads_.resize(colliders_.size());
  boxes_.resize(colliders_.size());
  for (size_t i = 0; i < colliders_.size(); ++i) {
    quads_[i] = colliderQuad(*colliders_[i]);
    boxes_[i] = paddedBox(quads_[i]);
  }
  for (Contact& c : contacts_) c.seen = false;
  events_.clear();
  findContacts();
  // Leaves are reported before enters and stays: contacts end before new ones begin.
  const size_t found = events_.size();
  for (const Contact& c : contacts_)
    if (!c.seen) events_.push_back({c.a, c.b, 2});
  std::rotate(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(found), events_.end());
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), [](const Contact& c) { return !c.seen; }),
                  contacts_.end());
  static constexpr const char* kNames[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
  for (const TriggerEvent& ev : events_) {
    for (int side = 0; side < 2; ++side) {
      GameObject* self = get(side == 0 ? ev.a : ev.b);
      GameObject* other = get(side == 0 ? ev.b : ev.a);
      if (!self || !other || self->destroyPending_ || !self->activeInHierarchy()) continue;
      for (size_t k = 0; k < self->components_.size(); ++k) {
        Behaviour* c = self->components_[k].get();
        if (c->removed_) continue;
        dispatch(c->classInfo().name, kNames[ev.kind], [&] {
          if (ev.kind == 0)
            c->onTriggerEnter(*other);
          else if (ev.kind == 1)
            c->onTriggerStay(*other);
          else
            c->onTriggerExit(*other);
        });
      }
    }
  }
}

// Pairs that overlap, at least one a trigger, in the order of the colliders (i, then j):
// enter for a pair not yet in contact, stay for one that is.
void Runtime::findContacts() {
  if (std::none_of(colliders_.begin(), colliders_.end(), [](const GameObject* o) { return o->collider->isTrigger; }))
    return;
  contactKeys_.clear();
  for (size_t k = 0; k < contacts_.size(); ++k)
    contactKeys_.push_back({idKey(contacts_[k].a), idKey(contacts_[k].b), static_cast<uint32_t>(k)});
  auto before = [](const ContactKey& x, const ContactKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
  std::sort(contactKeys_.begin(), contactKeys_.end(), before);
  broadPhase_.pairs(boxes_, candidates_);
  for (const auto& [i, j] : candidates_) {
    GameObject* a = colliders_[i];
    GameObject* b = colliders_[j];
    if (!a->collider->isTrigger && !b->collider->isTrigger) continue;
    if (!overlap(quads_[i], quads_[j])) continue;
    ObjectId ia = a->id_, ib = b->id_;
    if (a->order_ > b->order_) std::swap(ia, ib);
    const ContactKey key{idKey(ia), idKey(ib), 0};
    auto it = std::lower_bound(contactKeys_.begin(), contactKeys_.end(), key, before);
    if (it == contactKeys_.end() || it->a != key.a || it->b != key.b) {
      contacts_.push_back({ia, ib, true});
      events_.push_back({ia, ib, 0});
    } else {
      contacts_[it->index].seen = true;
      events_.push_back({ia, ib, 1});
    }
  }
}

}  // namespace lr
