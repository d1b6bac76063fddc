#include "stages/drag/s4_drag.h"

#include "platform/scene/field_codec.h"
#include "stages/framework/stage.h"
#include "stages/s4/s4.h"

namespace lr::game {

// ---------------------------------------------------------------- the parts

const ClassInfo& s4_drag::info() {
  static const ClassInfo ci = ClassBuilder<s4_drag>("s4_drag").build();
  return ci;
}

void s4_drag::snapped() { callController(*this, "s4", &s4::move, "move"); }

// ---------------------------------------------------------------- the tool

const ClassInfo& s4_drag2::info() {
  static const ClassInfo ci = ClassBuilder<s4_drag2>("s4_drag2").build();
  return ci;
}

void s4_drag2::beforePress() { setAlpha(find("i"), 1); }

// Without a parent the working spot lies left of the window: the tool jumps there on entry.
void s4_drag2::afterPlace(Vec3 /*p*/) {
  if (!insideWindow(-0.77f, -2.4f, 3.02f, -0.32f)) return;
  rt().RemoveComponent(*this);
  gameObject().setLocalPosition({-3.01f, -0.32f, 0});
  setAlpha(find("i"), 0);
  callController(*this, "s4", &s4::step2, "step2");
}

void s4_drag2::afterResume() { setAlpha(find("i"), 0); }

}  // namespace lr::game
