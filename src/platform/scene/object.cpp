/*
 * Works out world transforms afresh on each read by walking the parent chain, so moving a parent
 * moves its children with nothing to invalidate. World positions are read through the parent's
 * affine map and written back through its inverse, while angles are summed and subtracted axis by
 * axis. The transform and flags sit in pooled cores, which the object's reference members point
 * into for its whole life. Parent link, child list and hasChildren_ change together in setParent,
 * which refuses cycles because the walks end only at a null parent.
 */
#include "platform/scene/object.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/runtime.h"

namespace lr {

namespace {

Vec3 normalize(Vec3 e) { return {normalizeDegrees(e.x), normalizeDegrees(e.y), normalizeDegrees(e.z)}; }

}  // namespace

// The right operand acts first: (m * o).apply(p) equals m.apply(o.apply(p)). With m scaling x by 2
// at tx 10 and o at tx 3, the result has tx 2 * 3 + 10 = 16.
Affine2 Affine2::operator*(const Affine2& o) const {
  Affine2 r;
  r.a = a * o.a + b * o.c;
  r.b = a * o.b + b * o.d;
  r.c = c * o.a + d * o.c;
  r.d = c * o.b + d * o.d;
  r.tx = a * o.tx + b * o.ty + tx;
  r.ty = c * o.tx + d * o.ty + ty;
  r.tz = tz + sz * o.tz;
  r.sz = sz * o.sz;
  return r;
}

// Takes off the translation, then applies the inverse of the 2x2 part: a = d = 2 and tx = 10 bring
// x 16 back to 2 * 6 / 4 = 3. A map flattened by a zero scale has no inverse, so x and y both come
// back as 0.
Vec3 Affine2::inverseApply(Vec3 p) const {
  const float det = a * d - b * c;
  const float x = p.x - tx, y = p.y - ty;
  const float z = sz != 0 ? (p.z - tz) / sz : 0;
  if (det == 0) return {0, 0, z};
  return {(d * x - b * y) / det, (-c * x + a * y) / det, z};
}

Affine2 Affine2::local(Vec3 pos, float rotZ, Vec3 scale) {
  Affine2 m;
  if (rotZ == 0) {
    m.a = scale.x;
    m.d = scale.y;
  } else {
    const float r = rotZ * kDegToRad;
    const float cs = std::cos(r), sn = std::sin(r);
    m.a = cs * scale.x;
    m.b = -sn * scale.y;
    m.c = sn * scale.x;
    m.d = cs * scale.y;
  }
  m.tx = pos.x;
  m.ty = pos.y;
  m.tz = pos.z;
  m.sz = scale.z;
  return m;
}

Affine2 GameObject::worldAffine() const {
  Affine2 m = Affine2::local(localPos_, localEuler_.z, localScale_);
  // Each ancestor goes on the left, so the nearest parent acts before the farther ones.
  for (const GameObject* p = parent_; p; p = p->parent_)
    m = Affine2::local(p->localPos_, p->localEuler_.z, p->localScale_) * m;
  return m;
}

namespace {

// Cores live in chunks that never move; freed ones are reused first, so objects made one
// after another sit side by side. Main thread only, like everything that makes objects.
class CorePool {
 public:
  ObjectCore* take() {
    if (free_.empty()) {
      chunks_.push_back(std::make_unique<ObjectCore[]>(kChunk));
      ObjectCore* c = chunks_.back().get();
      // Pushed last to first, so pop_back hands out c + 0, then c + 1, in address order.
      for (size_t i = kChunk; i-- > 0;) free_.push_back(c + i);
    }
    ObjectCore* c = free_.back();
    free_.pop_back();
    *c = ObjectCore{};
    return c;
  }
  void give(ObjectCore* c) { free_.push_back(c); }

 private:
  static constexpr size_t kChunk = 1024;
  std::vector<std::unique_ptr<ObjectCore[]>> chunks_;
  std::vector<ObjectCore*> free_;
};

CorePool& corePool() {
  static CorePool pool;
  return pool;
}

}  // namespace

// core_ is declared ahead of the reference members because their initializers read through it;
// moving it below them would bind them through an unset pointer.
GameObject::GameObject(Runtime* rt, ObjectId id, std::string name)
    : core_(corePool().take()), rt_(rt), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() { corePool().give(core_); }

bool GameObject::activeInHierarchy() const {
  for (const GameObject* p = this; p; p = p->parent_)
    if (!p->active_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (active_ == on) return;
  if (rt_) {
    rt_->setObjectActive(*this, on);
  } else {
    active_ = on;
  }
}

Vec3 GameObject::position() const {
  if (!parent_) return localPos_;
  return parent_->worldAffine().apply(localPos_);
}

void GameObject::setPosition(Vec3 world) {
  if (!parent_) {
    localPos_ = world;
    return;
  }
  localPos_ = parent_->worldAffine().inverseApply(world);
}

Vec3 GameObject::eulerAngles() const {
  Vec3 e = localEuler_;
  for (const GameObject* p = parent_; p; p = p->parent_) e = e + p->localEuler_;
  return normalize(e);
}

void GameObject::setEulerAngles(Vec3 worldDeg) {
  Vec3 parentEuler{};
  for (const GameObject* p = parent_; p; p = p->parent_) parentEuler = parentEuler + p->localEuler_;
  // Kept unwrapped: world 10 under a parent at 350 is stored as -340, which eulerAngles sums back
  // to 10.
  localEuler_ = worldDeg - parentEuler;
}

Vec3 GameObject::localEulerAngles() const { return normalize(localEuler_); }

float GameObject::worldRotationZ() const {
  float z = localEuler_.z;
  for (const GameObject* p = parent_; p; p = p->parent_) z += p->localEuler_.z;
  return z;
}

Vec2 GameObject::worldScale() const {
  Vec2 s{localScale_.x, localScale_.y};
  for (const GameObject* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y};
  return s;
}

void GameObject::Translate(Vec3 delta) {
  // Along the object's own axes, in world units (not scaled by the object's own scale).
  const float r = worldRotationZ() * kDegToRad;
  const float cs = std::cos(r), sn = std::sin(r);
  const Vec3 p = position();
  // At a world turn of 90 degrees, delta (1, 0) moves the object by (0, 1). Going through
  // setPosition undoes the parent's turn and scale.
  setPosition({p.x + cs * delta.x - sn * delta.y, p.y + sn * delta.x + cs * delta.y, p.z + delta.z});
}

Vec3 GameObject::transformPoint(Vec3 local) const { return worldAffine().apply(local); }

Vec3 GameObject::inverseTransformPoint(Vec3 world) const { return worldAffine().inverseApply(world); }

Vec2 GameObject::right() const {
  const float r = worldRotationZ() * kDegToRad;
  return {std::cos(r), std::sin(r)};
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read while the old parent is still linked, since position() walks the parent chain.
  const Vec3 world = position();
  const Vec3 worldEuler{localEuler_.x, localEuler_.y, worldRotationZ()};
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_->hasChildren_ = !sib.empty();
  }
  if (rt_) rt_->reparented(*this, parent_, newParent);
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->hasChildren_ = true;
  }
  if (worldPositionStays) {
    setPosition(world);
    setEulerAngles(worldEuler);
  }
}

GameObject* GameObject::findChild(std::string_view n) const {
  for (GameObject* c : children_)
    if (c->name_ == n && !c->destroyPending_) return c;
  return nullptr;
}

GameObject& GameObject::child(std::string_view n) const {
  if (GameObject* c = findChild(n)) return *c;
  throw LookupError("object", name_ + "/" + std::string(n));
}

// Counts children awaiting destruction too, unlike findChild, which skips them.
GameObject& GameObject::childAt(size_t i) const {
  if (i < children_.size()) return *children_[i];
  throw LookupError("object", name_ + "/child " + std::to_string(i));
}

Material& GameObject::mustMaterial() const {
  if (!material) throw LookupError("component", name_ + ".Material");
  return *material;
}

BoxCollider& GameObject::ensureCollider() {
  if (!collider) {
    // Assigning to the slot bumps partSlotChanges, which tells the runtime to gather its lists
    // again. The sprite's size is copied only at this moment.
    collider = std::make_unique<BoxCollider>();
    if (sprite && sprite->def()) collider->size = sprite->def()->size;
  }
  return *collider;
}

Behaviour* GameObject::getComponent(std::string_view className) const {
  for (auto& c : components_)
    if (!c->removed() && c->classInfo().name == className) return c.get();
  return nullptr;
}

}  // namespace lr
