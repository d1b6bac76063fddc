// The built-in parts a scene file can give an object: sprite, collider, audio, particles,
// sprite animator, tap button, text, UI image, UI button and the shared material. One block,
// held by a GameObject and by the scene loader's description of an object before it is
// made, so a new built-in part is a slot here (and a line in drawItems if it draws) plus its
// parser.
#pragma once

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

struct Parts {
  // Null when the object has none.
  std::unique_ptr<SpriteRenderer> sprite;
  std::unique_ptr<BoxCollider> collider;
  std::unique_ptr<AudioSource> audio;
  std::unique_ptr<ParticleSystem> particles;
  std::unique_ptr<SpriteAnimator> animator;
  std::unique_ptr<TapButton> tapButton;
  std::unique_ptr<TextMesh> text;
  std::unique_ptr<UiImage> image;
  std::unique_ptr<UiButton> button;
  Material* material = nullptr;  // shared, owned by the scene

  // Takes every part of `from`, which `owner` (the object holding this block) now owns.
  void adopt(Parts&& from, GameObject& owner);
  // Appends the draw items of the parts that draw, in the order sprite, UI image, text,
  // particles; `obj` holds this block and `world` is its world transform.
  void drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const;
};

}  // namespace lr
