// Stage 3's draggable components in a scene of their own process: the sorting order held and
// kept, and the strict bounds of the tools' windows and of the part's slot.
#include <gtest/gtest.h>

#include <string>

#include "stages/drag/s3_drag.h"
#include "support/stage_scene.h"

namespace lr::test {
namespace {

// Stage 3 is played in a fixed order: tool t1, then tool t2, then part t3. The helpers below bring
// a test to the step it needs, and their waits are absolute scene times, so they fit only that
// order.
class Stage3Scene : public StageScene {
 protected:
  void SetUp() override {
    load("s3");
    runUntil(1.1);
  }

  // The drop point lies well inside tool 1's window (x 2.76 to 3.25, y 0.56 to 1.07), so the tool
  // snaps. The wait then takes the clock from about 1.1 s to 6.4 s, before tool 2 is touched.
  void fitTool1() {
    press(obj("t1"));
    dragExactlyTo(*obj("t1").getComponent<game::s3_drag>(), {3.0f, 0.8f});
    release();
    runUntil(6.4);
  }

  // Call this once the clock has reached 6.4 s with tool 1 fitted; 11.7 s leaves tool 2 the same
  // 5.3 s that tool 1 gets.
  void fitTool2() {
    press(obj("t2"));
    dragExactlyTo(*obj("t2").getComponent<game::s3_drag2>(), {-1.0f, 0.8f});
    release();
    runUntil(11.7);
  }

  // The qualified name is needed because this one-argument method hides the base's callsOf.
  int callsOf(const std::string& method) const { return StageScene::callsOf("s3", method); }
};

TEST_F(Stage3Scene, ASnappedToolKeepsTheHeldSortingOrderAndThePartDropsToZero) {
  GameObject& t1 = obj("t1");
  EXPECT_EQ(t1.mustSprite().sortingOrder, 10);
  press(t1);
  EXPECT_EQ(t1.mustSprite().sortingOrder, 250);
  dragExactlyTo(*t1.getComponent<game::s3_drag>(), {3.0f, 0.8f});
  release();
  // A snap takes the drag component off the tool, so getComponent gives null from here on and must
  // not be dereferenced.
  EXPECT_EQ(t1.getComponent<game::s3_drag>(), nullptr);
  EXPECT_EQ(t1.mustSprite().sortingOrder, 250);

  // The same wait as in fitTool1, whose steps are written out above so that the sorting order can
  // be checked between them.
  runUntil(6.4);
  fitTool2();
  GameObject& t3 = obj("t3");
  press(t3);
  EXPECT_EQ(t3.mustSprite().sortingOrder, 250);
  dragExactlyTo(*t3.getComponent<game::s3_drag3>(), {1.6f, -0.55f});
  release();
  EXPECT_EQ(t3.mustSprite().sortingOrder, 0);
}

struct WindowCase {
  const char* name;
  // Picks the object, its component type and the method counted: 1 means t1, s3_drag and "wm1"; 2
  // means t2, s3_drag2 and "wwm1".
  int tool;  // 1 or 2
  Vec2 at;
  bool snaps;
};

class Stage3Window : public Stage3Scene, public ::testing::WithParamInterface<WindowCase> {};

// Strict bounds: a tool exactly on a bound stays loose, 0.01 inside it snaps.
TEST_P(Stage3Window, SnapsOnlyStrictlyInside) {
  const WindowCase& c = GetParam();
  if (c.tool == 2) fitTool1();
  GameObject& tool = obj(c.tool == 1 ? "t1" : "t2");
  press(tool);
  // The two tools carry different component types, so each needs its own getComponent call.
  if (c.tool == 1)
    dragExactlyTo(*tool.getComponent<game::s3_drag>(), c.at);
  else
    dragExactlyTo(*tool.getComponent<game::s3_drag2>(), c.at);
  // A snapped tool lands on one fixed spot wherever it entered the window: tool 1 brought to
  // (2.77, 0.8) must stand at (2.94, 0.74), while at (2.76, 0.8) it stays under the drag. There is
  // no release, so the snap has to come during the drag itself.
  const Vec3 spot = c.tool == 1 ? Vec3{2.94f, 0.74f, 0} : Vec3{-1.3f, 0.75f, 0};
  const Vec3 expected = c.snaps ? spot : Vec3{c.at.x, c.at.y, 0};
  EXPECT_EQ(tool.position(), expected);
  EXPECT_EQ(callsOf(c.tool == 1 ? "wm1" : "wwm1"), c.snaps ? 1 : 0);
}

// Each case puts one coordinate on or just inside a bound and keeps the other well within the
// window, so a failure points at a single bound.
INSTANTIATE_TEST_SUITE_P(Bounds, Stage3Window,
                         ::testing::Values(WindowCase{"tool1_on_x_low", 1, {2.76f, 0.8f}, false},
                                           WindowCase{"tool1_inside_x_low", 1, {2.77f, 0.8f}, true},
                                           WindowCase{"tool1_on_y_low", 1, {3.0f, 0.56f}, false},
                                           WindowCase{"tool1_inside_y_low", 1, {3.0f, 0.57f}, true},
                                           WindowCase{"tool1_on_x_high", 1, {3.25f, 0.8f}, false},
                                           WindowCase{"tool1_inside_x_high", 1, {3.24f, 0.8f}, true},
                                           WindowCase{"tool1_on_y_high", 1, {3.0f, 1.07f}, false},
                                           WindowCase{"tool1_inside_y_high", 1, {3.0f, 1.06f}, true},
                                           WindowCase{"tool2_on_x_low", 2, {-1.56f, 0.8f}, false},
                                           WindowCase{"tool2_inside_x_low", 2, {-1.55f, 0.8f}, true},
                                           WindowCase{"tool2_on_y_low", 2, {0.0f, 0.61f}, false},
                                           WindowCase{"tool2_inside_y_low", 2, {0.0f, 0.62f}, true},
                                           WindowCase{"tool2_on_x_high", 2, {1.05f, 0.8f}, false},
                                           WindowCase{"tool2_inside_x_high", 2, {1.04f, 0.8f}, true},
                                           WindowCase{"tool2_on_y_high", 2, {0.0f, 1.07f}, false},
                                           WindowCase{"tool2_inside_y_high", 2, {0.0f, 1.06f}, true}),
                         [](const auto& p) { return std::string(p.param.name); });

class Stage3Slot : public Stage3Scene, public ::testing::WithParamInterface<SlotCase> {};

// The part snaps strictly inside the square of half-width 0.4 around its slot.
TEST_P(Stage3Slot, SnapsOnlyStrictlyInsideTheSquare) {
  const SlotCase& c = GetParam();
  fitTool1();
  fitTool2();
  GameObject& part = obj("t3");
  // The target is taken relative to the slot's own position, so the cases hold offsets and not
  // scene coordinates.
  const Vec3 slot = obj("t3a").position();
  press(part);
  dragExactlyTo(*part.getComponent<game::s3_drag3>(), {slot.x + c.dx, slot.y + c.dy});
  EXPECT_EQ(part.getComponent<game::s3_drag3>() == nullptr, c.snaps);
  EXPECT_EQ(callsOf("step7"), c.snaps ? 1 : 0);
  // A fitted part turns fully transparent, while one left outside the square stays opaque.
  EXPECT_EQ(part.mustSprite().color.a, c.snaps ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Bounds, Stage3Slot, ::testing::ValuesIn(kSlotBounds), slotCaseName);

}  // namespace
}  // namespace lr::test
