// Text mesh of the sprite toolkit: a line of text drawn in the world.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace lr {

class GameObject;

class TextMesh {
 public:
  GameObject* owner = nullptr;
  float size = 0.5f;  // glyph height in world units
  Color color{1, 1, 1, 1};
  std::string align = "center";  // left, center, right
  int sortingOrder = 0;

  const std::string& text() const { return text_; }
  void setText(std::string_view t);  // traced as a "text" event

 private:
  std::string text_;
  friend class SceneLoader;
};

}  // namespace lr
