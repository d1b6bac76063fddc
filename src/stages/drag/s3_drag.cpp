/*
 * Drags two tools into a window and a part into its slot. Each tool class hands its constexpr
 * Window to s3_tool_drag, which shows the hints on press and tests the window at each drag step; a
 * hit snaps the tool and calls the s3 controller.
 */
#include "stages/drag/s3_drag.h"

#include "platform/scene/field_codec.h"
#include "stages/framework/stage.h"
#include "stages/s3/s3.h"

namespace lr::game {

// The bounds are compared with the world position, but snapPoint is set as a local one. thenName
// spells the method in `then`, so change both together.
struct s3_tool_drag::Window {
  std::string_view hint, spinner;
  float xLow, yLow, xHigh, yHigh;
  Vec3 snapPoint;  // local position
  void (s3::*then)();
  std::string_view thenName;
};

namespace {
constexpr s3_tool_drag::Window kTool1{"w1", "ww1", 2.76f, 0.56f, 3.25f, 1.07f, {2.94f, 0.74f, 0}, &s3::wm1, "wm1"};
constexpr s3_tool_drag::Window kTool2{"w2", "ww2", -1.56f, 0.61f, 1.05f, 1.07f, {-1.3f, 0.75f, 0}, &s3::wwm1, "wwm1"};
}  // namespace

// ---------------------------------------------------------------- the tools

void s3_tool_drag::setHints(float a) {
  setAlpha(find(window_.hint), a);
  setAlpha(find(window_.spinner), a);
}

void s3_tool_drag::beforePress() { setHints(1); }

void s3_tool_drag::afterPlace(Vec3 /*p*/) {
  if (!insideWindow(window_.xLow, window_.yLow, window_.xHigh, window_.yHigh)) return;
  // Removed first, so the release does not carry the snapped tool back to its starting position.
  rt().RemoveComponent(*this);
  gameObject().setLocalPosition(window_.snapPoint);
  callController(*this, "s3", window_.then, window_.thenName);
}

void s3_tool_drag::beforeResume() { setHints(0); }

s3_drag::s3_drag() : s3_tool_drag(kTool1) {}

const ClassInfo& s3_drag::info() {
  static const ClassInfo ci = ClassBuilder<s3_drag>("s3_drag").build();
  return ci;
}

s3_drag2::s3_drag2() : s3_tool_drag(kTool2) {}

const ClassInfo& s3_drag2::info() {
  static const ClassInfo ci = ClassBuilder<s3_drag2>("s3_drag2").build();
  return ci;
}

// ---------------------------------------------------------------- the part

const ClassInfo& s3_drag3::info() {
  static const ClassInfo ci = ClassBuilder<s3_drag3>("s3_drag3").build();
  return ci;
}

void s3_drag3::snapped() { callController(*this, "s3", &s3::step7, "step7"); }

}  // namespace lr::game
