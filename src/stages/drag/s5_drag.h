// Stage 5's part drag component: the slot snap test runs on the unclamped position, then
// the part is kept inside the play area.
#pragma once

#include <string_view>

#include "stages/drag/drag.h"

namespace lr::game {

class s5_drag : public SlotPartDrag {
  LR_COMPONENT(s5_drag)
 protected:
  float slotAlpha() const override { return 0.6f; }
  void snapped() override;
  void afterPlace(Vec3 p) override;
};

}  // namespace lr::game
