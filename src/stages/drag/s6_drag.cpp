#include "stages/drag/s6_drag.h"

#include "platform/scene/field_codec.h"
#include "platform/scene/object.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"

namespace lr::game {

const ClassInfo& s6_drag::info() {
  static const ClassInfo ci = ClassBuilder<s6_drag>("s6_drag").build();
  return ci;
}

void s6_drag::awake() { gameObject().ensureCollider(); }

void s6_drag::afterPause() { setAlpha(find("i2"), 1); }

// The brush is placed a second time with the same point; the result is that of one placement.
void s6_drag::afterPlace(Vec3 p) { gameObject().setPosition({p.x, p.y, 0}); }

void s6_drag::afterResume() { setAlpha(find("i2"), 0); }

}  // namespace lr::game
