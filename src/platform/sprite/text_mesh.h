// Text mesh of the sprite toolkit: a line of text drawn in the world.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "platform/core/math.h"

namespace lr {

class GameObject;
struct Affine2;
struct DrawItem;

class TextMesh {
 public:
  GameObject* owner = nullptr;
  float size = 0.5f;  // glyph height in world units
  Color color{1, 1, 1, 1};
  std::string align = "center";  // left, center, right
  int sortingOrder = 0;

  const std::string& text() const { return text_; }
  void setText(std::string_view t);  // traced as a "text" event
  // Its draw items, appended to `out`; `obj` owns it and `world` is that object's world transform.
  void drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const;

 private:
  std::string text_;
  friend class SceneLoader;
};

}  // namespace lr
