// Stage 5's draggable component in a scene of its own process: the sorting order held and
// dropped, and the strict bounds of a part's slot.
#include <gtest/gtest.h>

#include <string>

#include "stages/drag/s5_drag.h"
#include "support/stage_scene.h"

namespace lr::test {
namespace {

class Stage5Scene : public StageScene {
 protected:
  void SetUp() override {
    load("s5");
    runUntil(1.1);
  }

  int moves() const { return callsOf("s5", "move"); }
};

TEST_F(Stage5Scene, APartIsHeldAt250AndDropsToZeroWhenFitted) {
  GameObject& t1 = obj("t1");
  EXPECT_EQ(t1.mustSprite().sortingOrder, 10);
  press(t1);
  EXPECT_EQ(t1.mustSprite().sortingOrder, 250);
  dragExactlyTo(*t1.getComponent<game::s5_drag>(), {2.0f, -1.0f});
  EXPECT_EQ(t1.mustSprite().sortingOrder, 0);
  release();
  EXPECT_EQ(t1.mustSprite().sortingOrder, 0);
  EXPECT_EQ(t1.position(), (Vec3{2.0f, -1.0f, 0}));
}

class Stage5Slot : public Stage5Scene, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(Stage5Slot, SnapsOnlyStrictlyInsideTheSquare) {
  const SlotCase& c = GetParam();
  GameObject& part = obj("t1");
  const Vec3 slot = obj("t1a").position();
  press(part);
  dragExactlyTo(*part.getComponent<game::s5_drag>(), {slot.x + c.dx, slot.y + c.dy});
  EXPECT_EQ(part.getComponent<game::s5_drag>() == nullptr, c.snaps);
  EXPECT_EQ(moves(), c.snaps ? 1 : 0);
  EXPECT_EQ(obj("t1a").mustSprite().color.a, c.snaps ? 1 : 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Bounds, Stage5Slot, ::testing::ValuesIn(kSlotBounds), slotCaseName);

}  // namespace
}  // namespace lr::test
