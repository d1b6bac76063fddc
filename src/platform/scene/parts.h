// The built-in parts a scene file can give an object: sprite, collider, audio, particles,
// sprite animator, tap button, text, UI image, UI button and the shared material. One block,
// held by a GameObject and by the scene loader's description of an object before it is
// made, so a new built-in part is a slot here (and a line in drawItems if it draws) plus its
// parser.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/audio.h"
#include "platform/media/particles.h"
#include "platform/render/draw_list.h"
#include "platform/render/material.h"
#include "platform/scene/collider.h"
#include "platform/sprite/animator.h"
#include "platform/sprite/sprite.h"
#include "platform/sprite/tap_button.h"
#include "platform/sprite/text_mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace lr {

class GameObject;
struct Affine2;

// Counts every change of what a part slot holds, in any object of the process. The runtime
// gathers its lists of objects with parts (colliders, drawing, animation) again only when
// the count moved, so a frame in which no part came or went walks just those lists.
inline std::atomic<uint64_t> partSlotChanges{0};

// A part's slot: an owning pointer whose every change of pointee is counted.
template <class P>
class PartSlot : public std::unique_ptr<P> {
  using Base = std::unique_ptr<P>;

 public:
  PartSlot() = default;
  PartSlot(PartSlot&& o) noexcept : Base(std::move(o)) { changed(); }
  PartSlot& operator=(PartSlot&& o) noexcept { return assign(std::move(o)); }
  PartSlot& operator=(Base&& p) noexcept { return assign(std::move(p)); }
  PartSlot& operator=(std::nullptr_t) noexcept { return assign(nullptr); }
  void reset(P* p = nullptr) noexcept {
    Base::reset(p);
    changed();
  }
  P* release() noexcept {
    changed();
    return Base::release();
  }

 private:
  static void changed() { partSlotChanges.fetch_add(1, std::memory_order_relaxed); }
  PartSlot& assign(Base&& p) noexcept {
    Base::operator=(std::move(p));
    changed();
    return *this;
  }
};

struct Parts {
  // Null when the object has none.
  PartSlot<SpriteRenderer> sprite;
  PartSlot<BoxCollider> collider;
  PartSlot<AudioSource> audio;
  PartSlot<ParticleSystem> particles;
  PartSlot<SpriteAnimator> animator;
  PartSlot<TapButton> tapButton;
  PartSlot<TextMesh> text;
  PartSlot<UiImage> image;
  PartSlot<UiButton> button;
  Material* material = nullptr;  // shared, owned by the scene

  // Takes every part of `from`, which `owner` (the object holding this block) now owns.
  void adopt(Parts&& from, GameObject& owner);
  // Whether any part draws (the parts that drawItems asks).
  bool draws() const { return sprite || image || text || particles; }
  // Appends the draw items of the parts that draw, in the order sprite, UI image, text,
  // particles; `obj` holds this block and `world` is its world transform.
  void drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const;
};

}  // namespace lr
