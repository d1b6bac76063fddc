// Stage 4's drag components: the parts (s4_drag), which snap onto their slots, and the
// tool (s4_drag2), which snaps into its working window.
#pragma once

#include <string_view>

#include "stages/drag/drag.h"

namespace lr::game {

class s4_drag : public SlotPartDrag {
  LR_COMPONENT(s4_drag)
 protected:
  float slotAlpha() const override { return 0.6f; }
  void snapped() override;
};

// Held at sorting order 60, so sprites drawn above 60 stay in front of the tool.
class s4_drag2 : public DragBase {
  LR_COMPONENT(s4_drag2)
 protected:
  void beforePress() override;
  int heldSortingOrder() const override { return 60; }
  void afterPlace(Vec3 p) override;
  void afterResume() override;
  bool hasPlace() const override { return true; }
};

}  // namespace lr::game
