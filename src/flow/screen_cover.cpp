#include "flow/screen_cover.h"

#include "platform/scene/field_codec.h"

namespace lr::game {

const ClassInfo& ScreenCover::info() {
  static const ClassInfo ci = ClassBuilder<ScreenCover>("ScreenCover").build();
  return ci;
}

// Counted once each way, whatever order enable, disable and destroy come in.
void ScreenCover::cover(bool on) {
  if (covering_ == on) return;
  covering_ = on;
  rt().coverScreen(on);
}

}  // namespace lr::game
