// The brush's drag component in stage 6: shows the hint "i2" while the brush is held and
// puts the brush back where it stood when let go. It has no snap test; the paint comes
// from the contact sensor s6_col on the brush's child "bcollider".
#pragma once

#include "stages/drag/drag.h"

namespace lr::game {

class s6_drag : public DragBase {
  LR_COMPONENT(s6_drag)
 public:
  // Presses reach the brush through a box collider, added here when it has none.
  void awake() override;

 protected:
  void afterPause() override;
  void afterPlace(Vec3 p) override;
  void afterResume() override;
};

}  // namespace lr::game
