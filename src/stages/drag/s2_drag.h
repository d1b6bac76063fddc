// Stage 2's tool drag: while a tool is held it shows the markers of the work left for it;
// the tool's contact sensor (s2_col) does the work, so there is no snap test.
#pragma once

#include "stages/drag/drag.h"

namespace lr::game {

class s2_drag : public DragBase {
  LR_COMPONENT(s2_drag)
 protected:
  void afterPause() override;
  void afterPlace(Vec3 p) override;
  void beforeResume() override;

 private:
  // For "t2" and "t3": "i1" to "i3" show exactly where the tool's spots are not yet gone.
  void refreshSpotMarkers();
};

}  // namespace lr::game
