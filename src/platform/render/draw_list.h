// What one frame shows: the runtime builds it (sorted by sorting order, then z far to near,
// then creation order) and hands it to the host, which draws it with the software renderer
// or its own back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace lr {

enum class DrawKind : uint8_t { Sprite, Image, Text, Particle };

struct DrawItem {
  DrawKind kind = DrawKind::Sprite;
  // Affine map from the unit square (u, v in 0..1, v up) to world units: p = origin + u*axisX + v*axisY.
  Vec2 origin, axisX, axisY;
  Color tint{1, 1, 1, 1};
  // Picture: a PNG path under the asset folder, or a downloaded texture id, or a flat shape.
  const std::string* image = nullptr;
  unsigned textureId = 0;
  Color shapeColor{1, 1, 1, 1};
  uint8_t shape = 0;  // 0 rect, 1 roundrect, 2 ellipse
  Vec2 uvOffset{0, 0};  // texture scroll (materials), in texture sizes
  Vec2 uvTiling{1, 1};
  float fill = 1;        // UI fill amount
  uint8_t fillMethod = 0;  // 0 horizontal, 1 vertical, 2 radial
  bool flipX = false;
  const std::string* text = nullptr;  // Text items: origin is the anchor, the axes one glyph height long
  uint8_t align = 1;  // 0 left, 1 centre, 2 right
  int sortingOrder = 0;
  float z = 0;
  uint64_t order = 0;
};

struct DrawList {
  std::vector<DrawItem> items;
  Color clear{0.55f, 0.78f, 0.93f, 1};
  // The camera: world rectangle shown, centre and half height (width follows the aspect 16:10).
  Vec2 cameraCenter{0, 0};
  float cameraHalfHeight = 3.2f;
};

}  // namespace lr
