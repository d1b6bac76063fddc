// Stage 4's draggable components in a scene of their own process: the sorting orders held and
// kept, and the strict bounds of the tool's window and of a part's slot.
#include <gtest/gtest.h>

#include <string>

#include "stages/drag/s4_drag.h"
#include "support/stage_scene.h"

namespace lr::test {
namespace {

// How far the tool gets along the path "yes" in one frame, with room to spare.
constexpr double kPathFrame = 0.06;

// Parts t1 to t3 are fitted before tool t4 is used. Unlike stage 3's helpers, the one here waits
// relative to the current time, so it can be called several times in a row.
class Stage4Scene : public StageScene {
 protected:
  void SetUp() override {
    load("s4");
    runUntil(1.1);
  }

  // Finds the slot by adding "a" to the part's name, as t1 goes to t1a, and drops the part on its
  // exact centre. It works only for parts that still carry s4_drag: t4 has s4_drag2, and a fitted
  // part has lost its component, so either would give a null pointer here.
  void fit(const std::string& part) {
    GameObject& o = obj(part);
    const Vec3 slot = obj(part + "a").position();
    press(o);
    dragExactlyTo(*o.getComponent<game::s4_drag>(), {slot.x, slot.y});
    release();
    runUntil(rt->time() + 1.1);
  }

  int callsOf(const std::string& method) const { return StageScene::callsOf("s4", method); }
};

TEST_F(Stage4Scene, PartsAreHeldAt250AndTheToolAt60WhichItKeepsAfterTheSnap) {
  GameObject& t1 = obj("t1");
  press(t1);
  EXPECT_EQ(t1.mustSprite().sortingOrder, 250);
  // Letting go without a drag gives the part its resting order of 10 back and leaves it draggable,
  // which the fit below relies on.
  release();
  EXPECT_EQ(t1.mustSprite().sortingOrder, 10);
  fit("t1");
  EXPECT_EQ(t1.mustSprite().sortingOrder, 0);
  fit("t2");
  fit("t3");

  GameObject& t4 = obj("t4");
  press(t4);
  EXPECT_EQ(t4.mustSprite().sortingOrder, 60);
  // This point is well inside the tool's window (x -0.77 to 3.02, y -2.4 to -0.32), so the tool
  // snaps and loses its component, yet its order stays at 60 where a fitted part's drops to 0.
  dragExactlyTo(*t4.getComponent<game::s4_drag2>(), {1.0f, -1.3f});
  release();
  EXPECT_EQ(t4.getComponent<game::s4_drag2>(), nullptr);
  EXPECT_EQ(t4.mustSprite().sortingOrder, 60);
}

struct WindowCase {
  const char* name;
  Vec2 at;
  bool snaps;
};

// The parameter comes through WithParamInterface because the scene fixture already brings in the
// test base class; TestWithParam would add a second one.
class Stage4Window : public Stage4Scene, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(Stage4Window, SnapsOnlyStrictlyInside) {
  const WindowCase& c = GetParam();
  fit("t1");
  fit("t2");
  fit("t3");
  GameObject& tool = obj("t4");
  press(tool);
  dragExactlyTo(*tool.getComponent<game::s4_drag2>(), c.at);
  // A snapped tool may already have moved a frame along its path from (-3.01, -0.32), so its
  // position is checked within kPathFrame. A loose tool does not move by itself and must match
  // exactly.
  if (c.snaps) {
    EXPECT_NEAR(tool.position().x, -3.01, kPathFrame);
    EXPECT_NEAR(tool.position().y, -0.32, kPathFrame);
  } else {
    EXPECT_EQ(tool.position(), (Vec3{c.at.x, c.at.y, 0}));
  }
  EXPECT_EQ(callsOf("step2"), c.snaps ? 1 : 0);
  EXPECT_EQ(obj("i").mustSprite().color.a, c.snaps ? 0 : 1);
}

// The bounds come in pairs 0.01 apart: x = -0.77 leaves the tool loose and -0.76 snaps it, with y
// held at -1.3, well inside.
INSTANTIATE_TEST_SUITE_P(Bounds, Stage4Window,
                         ::testing::Values(WindowCase{"on_x_low", {-0.77f, -1.3f}, false},
                                           WindowCase{"inside_x_low", {-0.76f, -1.3f}, true},
                                           WindowCase{"on_y_low", {1.0f, -2.4f}, false},
                                           WindowCase{"inside_y_low", {1.0f, -2.39f}, true},
                                           WindowCase{"on_x_high", {3.02f, -1.3f}, false},
                                           WindowCase{"inside_x_high", {3.01f, -1.3f}, true},
                                           WindowCase{"on_y_high", {1.0f, -0.32f}, false},
                                           WindowCase{"inside_y_high", {1.0f, -0.33f}, true}),
                         [](const auto& p) { return std::string(p.param.name); });

class Stage4Slot : public Stage4Scene, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(Stage4Slot, SnapsOnlyStrictlyInsideTheSquare) {
  const SlotCase& c = GetParam();
  // t1 can be dragged from the start, so no other part has to be fitted first.
  GameObject& part = obj("t1");
  const Vec3 slot = obj("t1a").position();
  press(part);
  dragExactlyTo(*part.getComponent<game::s4_drag>(), {slot.x + c.dx, slot.y + c.dy});
  EXPECT_EQ(part.getComponent<game::s4_drag>() == nullptr, c.snaps);
  EXPECT_EQ(callsOf("move"), c.snaps ? 1 : 0);
  // The slot's picture is faint at 0.6 until its part is fitted, then turns opaque. The f suffix
  // keeps the expected value a float, since a double 0.6 would not equal the nearest float.
  EXPECT_EQ(obj("t1a").mustSprite().color.a, c.snaps ? 1 : 0.6f);
  EXPECT_EQ(part.mustCollider().enabled, !c.snaps);  // the fitted part, hidden, leaves nothing to aim at
}

INSTANTIATE_TEST_SUITE_P(Bounds, Stage4Slot, ::testing::ValuesIn(kSlotBounds), slotCaseName);

}  // namespace
}  // namespace lr::test
