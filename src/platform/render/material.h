// A material shared by the objects that name it: a texture drawn repeated over the
// object's sprite area, shifted by `offset` (in texture widths and heights).
#pragma once

#include <string>

#include "platform/core/math.h"

namespace lr {

struct Material {
  std::string name;
  std::string texture;  // PNG under the asset folder; empty = the object's sprite picture
  Vec2 offset{0, 0};
  Vec2 tiling{1, 1};
  void setTextureOffset(Vec2 o) { offset = o; }
};

}  // namespace lr
