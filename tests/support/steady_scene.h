// A steady scene built in code: sprites, colliders in contact, looping tweens and a routine
// that keeps waiting. Used by the allocation test and the frame benchmark.
#pragma once

#include <memory>

#include "platform/scene/runtime.h"

namespace lr::test {

// The picture of the code-built scenes: a small orange box, in `shapes`.
inline void addBoxSprite(SpriteCollection& shapes) {
  shapes.name = "shapes";
  SpriteDef box;
  box.name = "box";
  box.size = {0.5f, 0.5f};
  box.color = {0.9f, 0.4f, 0.2f, 1};
  shapes.sprites.push_back(box);
}

// Gives `o` a sprite of the box (the first of `shapes`) at that sorting order.
inline void giveBoxSprite(GameObject& o, const SpriteCollection& shapes, int sortingOrder) {
  o.sprite = std::make_unique<SpriteRenderer>();
  o.sprite->owner = &o;
  o.sprite->collection = &shapes;
  o.sprite->spriteId = 0;
  o.sprite->sortingOrder = sortingOrder;
}

struct SteadyScene {
  SpriteCollection collection;

  // `objects` objects with sprites, `tweens` of them with a looping tween, two trigger contacts.
  void build(Runtime& rt, int objects, int tweens) {
    addBoxSprite(collection);
    for (int i = 0; i < objects; ++i) {
      GameObject& o = rt.createObject("obj" + std::to_string(i));
      o.setLocalPosition({-4.5f + static_cast<float>(i % 10), -2.7f + 0.6f * static_cast<float>(i / 10), 0});
      giveBoxSprite(o, collection, i % 7);
      if (i < 4) {
        o.collider = std::make_unique<BoxCollider>();
        o.collider->isTrigger = i % 2 == 0;
        o.collider->size = {2, 2};
      }
      if (i < tweens) {
        TweenRequest r;
        r.kind = i % 2 ? TweenKind::Rotate : TweenKind::Scale;
        if (i % 2) {
          r.z = -5;
          r.speed = 45;
          r.ease = Ease::linear;
        } else {
          r.x = 1.1f;
          r.y = 1.1f;
          r.time = 0.5f;
          r.ease = Ease::easeOutElastic;
        }
        r.looptype = LoopType::pingPong;
        rt.tweens().start(o, r);
      }
    }
    rt.tweens().reserve(static_cast<size_t>(tweens) * 2);
  }
};

}  // namespace lr::test
