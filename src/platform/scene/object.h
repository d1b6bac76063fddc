// A scene object: name, tag, active flag, transform, parent and children, the built-in
// parts a scene file can give it (sprite, collider, audio, particles, UI, text) and its
// components. Objects are owned by the Runtime and addressed from outside by ObjectId.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/lookup_error.h"
#include "platform/core/math.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/object_id.h"
#include "platform/scene/parts.h"

namespace lr {

class Runtime;

// World transform of an object: a 2D affine map of x and y (turns about z only, as the game is
// 2D), with z carried apart.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1;  // [a b; c d]
  float tx = 0, ty = 0;
  float tz = 0, sz = 1;

  Vec3 apply(Vec3 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, tz + sz * p.z}; }
  Vec3 inverseApply(Vec3 p) const;
  Affine2 operator*(const Affine2& o) const;
  static Affine2 local(Vec3 pos, float rotZ, Vec3 scale);
};

// Sets a draw item's quad: a `size` rectangle about `pivot` (fractions of the size) carried
// by `world`, at its depth, drawn as of creation `order`.
void placeQuad(DrawItem& it, const Affine2& world, Vec2 size, Vec2 pivot, uint64_t order);

// The part of an object that tweens read and write every frame, kept apart in a dense pool
// so that thousands of running tweens walk compact memory instead of whole objects.
struct ObjectCore {
  Vec3 pos{};
  Vec3 euler{};
  Vec3 scale{1, 1, 1};
  bool active = true;
  bool persistent = false;
  bool destroyPending = false;
  bool hasChildren = false;  // lets the tween engine move an object outside any hierarchy in bulk
  uint32_t tweenHead = UINT32_MAX;  // running tweens: head of an intrusive list in the tween pool
  GameObject* parent = nullptr;
};

class GameObject : public Parts {
 public:
  // `rt` may be null for objects used outside a runtime (tests, benchmarks).
  GameObject(Runtime* rt, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  ObjectId id() const { return id_; }
  Runtime& runtime() const { return *rt_; }
  bool hasRuntime() const { return rt_ != nullptr; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  // Transform. Rotations are Euler angles in degrees; a read reports each angle in [0, 360).
  // Only the z rotation turns the picture (the game is 2D); x and y are kept as given.
  Vec3 position() const;
  void setPosition(Vec3 world);
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p) { localPos_ = p; }
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 worldDeg);
  Vec3 localEulerAngles() const;
  Vec3 localEulerAnglesRaw() const { return localEuler_; }  // as set, not wrapped
  void setLocalEulerAngles(Vec3 deg) { localEuler_ = deg; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  void Rotate(Vec3 deg) { localEuler_ = localEuler_ + deg; }  // about the object's own axes
  // Moves along the object's own axes.
  void Translate(Vec3 delta);
  // World point of a local point (through every parent).
  Vec3 transformPoint(Vec3 local) const;
  Affine2 worldAffine() const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  // World direction of the object's right axis (x).
  Vec2 right() const;
  // Accumulated world z rotation (degrees, not wrapped) and world scale in x, y.
  float worldRotationZ() const;
  Vec2 worldScale() const;

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void setParent(GameObject* newParent, bool worldPositionStays = true);
  GameObject* findChild(std::string_view name) const;  // direct children only
  GameObject& child(std::string_view name) const;      // throws LookupError
  GameObject& childAt(size_t i) const;                  // throws LookupError

  // Built-in parts (the Parts block, null when the object has none); these throw LookupError.
  SpriteRenderer& mustSprite() const { return must(sprite, "SpriteRenderer"); }
  BoxCollider& mustCollider() const { return must(collider, "BoxCollider"); }
  AudioSource& mustAudio() const { return must(audio, "AudioSource"); }
  ParticleSystem& mustParticles() const { return must(particles, "ParticleSystem"); }
  SpriteAnimator& mustAnimator() const { return must(animator, "SpriteAnimator"); }
  TapButton& mustTapButton() const { return must(tapButton, "TapButton"); }
  TextMesh& mustText() const { return must(text, "TextMesh"); }
  UiImage& mustImage() const { return must(image, "Image"); }
  UiButton& mustButton() const { return must(button, "Button"); }
  Material& mustMaterial() const;
  BoxCollider& ensureCollider();

  // Components (not yet removed), in the order they were added.
  const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->removed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T& component() const {
    if (T* t = getComponent<T>()) return *t;
    throw LookupError("component", name_ + "." + T::info().name);
  }
  Behaviour* getComponent(std::string_view className) const;

  bool destroyed() const { return destroyPending_; }
  uint64_t order() const { return order_; }

  friend class Runtime;
  friend class TweenEngine;

 private:
  template <class P>
  P& must(const std::unique_ptr<P>& p, const char* kind) const {
    if (!p) throw LookupError("component", name_ + "." + kind);
    return *p;
  }

  ObjectCore* core_;  // from the pool; the names below are its fields
  Vec3& localPos_ = core_->pos;
  Vec3& localEuler_ = core_->euler;
  Vec3& localScale_ = core_->scale;
  bool& active_ = core_->active;
  bool& persistent_ = core_->persistent;
  bool& destroyPending_ = core_->destroyPending;
  bool& hasChildren_ = core_->hasChildren;
  uint32_t& tweenHead_ = core_->tweenHead;
  GameObject*& parent_ = core_->parent;
  Runtime* rt_;
  ObjectId id_;
  uint64_t order_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
  const class LoadedScene* origin_ = nullptr;  // the scene file it came from
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Behaviour>> components_;

 public:
  // For the tween engine only.
  uint32_t& tweenListHead() { return tweenHead_; }
  ObjectCore& core() { return *core_; }
};

}  // namespace lr
