// Sprite toolkit: collections of named sprites, and the renderer part that shows one of
// them with a tint and a sorting order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace lr {

class GameObject;
struct Affine2;
struct DrawItem;

// One picture. Its size is in world units; `image` is a PNG under the asset folder, and
// when it is empty (or cannot be read) the picture is drawn as `shape` filled with `color`.
enum class SpriteShape : uint8_t { Rect = 0, RoundRect = 1, Ellipse = 2 };

struct SpriteDef {
  std::string name;
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};  // 0..1 within the picture; (0.5, 0.5) is its centre
  std::string image;
  Color color{1, 1, 1, 1};
  SpriteShape shape = SpriteShape::Rect;
};

struct SpriteCollection {
  std::string name;
  std::vector<SpriteDef> sprites;
  // Index of the sprite with that name, or -1; by the index once indexNames has made it.
  int find(std::string_view spriteName) const;
  // Sorts the sprites' places by name, for lookups in log time; call when the list is complete.
  void indexNames();

 private:
  std::vector<int> byName_;  // places in `sprites`, in name order
};

class SpriteRenderer {
 public:
  GameObject* owner = nullptr;
  const SpriteCollection* collection = nullptr;
  int spriteId = -1;
  Color color{1, 1, 1, 1};
  int sortingOrder = 0;
  bool enabled = true;
  bool flipX = false;

  const SpriteDef* def() const;
  std::string_view spriteName() const;
  // Sprite chosen by name in this renderer's collection; throws LookupError("sprite", name).
  void setSprite(std::string_view name);
  void setSprite(int id);
  int getSpriteIdByName(std::string_view name) const;  // throws LookupError
  void setColor(Color c);
  void setSortingOrder(int order);
  // Its draw items, appended to `out`; `obj` owns it and `world` is that object's world transform.
  void drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const;
};

// Tint helpers on an object's sprite: white with the given alpha; 1 shows the sprite, 0 hides
// it. Throws LookupError when the object has no SpriteRenderer.
void setAlpha(GameObject& o, float a);
float alpha(GameObject& o);

}  // namespace lr
