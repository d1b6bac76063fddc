// UI image: a picture on the screen canvas with an enabled flag, a colour and a fill
// amount (the loading bar). Positioned in world units like everything else.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "platform/core/math.h"

namespace lr {

class GameObject;
struct Affine2;
struct DrawItem;
struct SpriteCollection;

enum class FillMethod { Horizontal, Vertical, Radial };

class UiImage {
 public:
  GameObject* owner = nullptr;
  const SpriteCollection* collection = nullptr;
  int spriteId = -1;
  Color color{1, 1, 1, 1};
  FillMethod fillMethod = FillMethod::Horizontal;
  int sortingOrder = 500;  // canvas draws above the world by default
  // A downloaded picture set at run time (cross-promotion tiles); 0 = none.
  unsigned textureId = 0;
  Vec2 size{1, 1};  // world units, used when no sprite is set

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  float fillAmount() const { return fill_; }
  void setFillAmount(float f);  // clamped to 0..1
  void setSprite(std::string_view name);
  // Its draw items, appended to `out`; `obj` owns it and `world` is that object's world transform.
  void drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const;

 private:
  bool enabled_ = true;
  float fill_ = 1;
  friend class SceneLoader;
};

}  // namespace lr
