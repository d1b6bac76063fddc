// Stage 3's drag components: the two tools (s3_drag, s3_drag2), which snap into a working
// window, and the part (s3_drag3), which snaps onto its slot.
#pragma once

#include <string_view>

#include "stages/drag/drag.h"

namespace lr::game {

// While held, the tool's two hint sprites show; once the tool lies strictly inside its
// window it snaps to its working spot and the controller starts the work.
class s3_tool_drag : public DragBase {
 public:
  // What tells the two tools apart: their hint sprites, window, working spot and the
  // controller step that starts the work.
  struct Window;

 protected:
  explicit s3_tool_drag(const Window& w) : window_(w) {}
  void beforePress() override;
  void afterPlace(Vec3 p) override;
  void beforeResume() override;
  bool hasPlace() const override { return true; }

 private:
  void setHints(float a);
  const Window& window_;
};

class s3_drag : public s3_tool_drag {
  LR_COMPONENT(s3_drag)
 public:
  s3_drag();
};

class s3_drag2 : public s3_tool_drag {
  LR_COMPONENT(s3_drag2)
 public:
  s3_drag2();
};

class s3_drag3 : public SlotPartDrag {
  LR_COMPONENT(s3_drag3)
 protected:
  float slotAlpha() const override { return 0.3f; }
  void snapped() override;
};

}  // namespace lr::game
