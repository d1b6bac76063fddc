// Stage 5's part drag component: the slot snap test runs on the unclamped position, then
// the part is kept inside the play area.
#pragma once

#include <string_view>

#include "stages/drag/drag.h"

namespace lr::game {

class s5_drag : public DragBase {
  LR_COMPONENT(s5_drag)
 public:
  void place_sprites(std::string_view first_object, std::string_view second_object);

 protected:
  void afterPress() override;
  void afterPlace(Vec3 p) override;
  void beforeResume() override;
};

}  // namespace lr::game
