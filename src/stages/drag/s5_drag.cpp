#include "stages/drag/s5_drag.h"

#include <algorithm>

#include "platform/scene/field_codec.h"
#include "stages/framework/stage.h"
#include "stages/s5/s5.h"

namespace lr::game {

const ClassInfo& s5_drag::info() {
  static const ClassInfo ci = ClassBuilder<s5_drag>("s5_drag").build();
  return ci;
}

// The snap test sees the pointer's position, so a slot outside the clamp range can still be
// reached; a snapped part is clamped too, invisibly.
void s5_drag::afterPlace(Vec3 p) {
  SlotPartDrag::afterPlace(p);
  gameObject().setPosition({std::clamp(p.x, -4.54f, 5.0f), std::clamp(p.y, -2.21f, 0.0f), 0});
}

void s5_drag::snapped() { callController(*this, "s5", &s5::move, "move"); }

}  // namespace lr::game
