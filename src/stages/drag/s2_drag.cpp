/*
 * Shows markers while a tool is held and hides them on release, through the hooks of DragBase. The
 * object's name picks the markers: t1 and t4 light one fixed marker, while t2 and t3 work theirs
 * out again at each drag step.
 */
#include "stages/drag/s2_drag.h"

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"

namespace lr::game {

const ClassInfo& s2_drag::info() {
  static const ClassInfo ci = ClassBuilder<s2_drag>("s2_drag").build();
  return ci;
}

void s2_drag::afterPause() {
  const std::string& tool = gameObject().name();
  if (tool == "t1") setAlpha(find("i"), 1);
  if (tool == "t4") setAlpha(find("i4"), 1);
  refreshSpotMarkers();
}

void s2_drag::afterPlace(Vec3 /*p*/) { refreshSpotMarkers(); }

void s2_drag::beforeResume() {
  find("bp").mustAudio().Stop();
  for (const char* marker : {"i", "i1", "i2", "i3", "i4"}) setAlpha(find(marker), 0);
}

void s2_drag::refreshSpotMarkers() {
  static constexpr const char* kMarkers[] = {"i1", "i2", "i3"};
  static constexpr const char* kCleaning[] = {"z1", "z2", "z3"};
  static constexpr const char* kDrying[] = {"d11", "d22", "d33"};
  const std::string& tool = gameObject().name();
  const char* const* spots = tool == "t2" ? kCleaning : tool == "t3" ? kDrying : nullptr;
  if (!spots) return;
  // All go dark first, then those with work left light up: a spot is gone at x scale 0, so with
  // only z1 gone, t2 shows i2 and i3.
  for (const char* marker : kMarkers) setAlpha(find(marker), 0);
  for (int k = 0; k < 3; ++k)
    if (find(spots[k]).localScale().x != 0) setAlpha(find(kMarkers[k]), 1);
}

}  // namespace lr::game
