// The generic draggable component and the events of the drag family: the object keeps the
// offset of the press while it follows the pointer, and each event reaches its subscribers in
// order, also when one of them unsubscribes during the raise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stages/drag/drag.h"
#include "stages/drag/register_drag.h"
#include "support/runtime_fixture.h"

namespace lr::test {
namespace {

class DragTest : public RuntimeFixture {
 protected:
  DragTest() {
    game::registerDragClasses(classes);
    makeRuntime();
  }
  // The runtime traces its teardown: end it while the recorded trace still exists.
  ~DragTest() override { rt.reset(); }
};

TEST_F(DragTest, TheObjectFollowsThePointerAtTheOffsetOfThePressAndRaisesItsEvents) {
  GameObject& part = box("part", {1, 1, 0});
  auto& drag = rt->AddComponent<game::Drag>(part);
  std::vector<std::string> seen;
  drag.ActionDownEvent.subscribe([&] { seen.push_back("down"); });
  drag.ActionMoveEvent.subscribe([&] { seen.push_back("move"); });
  drag.ActionUpEvent.subscribe([&] { seen.push_back("up"); });
  frames(1);

  pointer({1.25f, 0.75f, 0}, true);  // a press off the centre
  frames(1);
  pointer({3.25f, -0.25f, 0}, true);
  frames(1);
  EXPECT_NEAR(part.position().x, 3.0f, 1e-3);
  EXPECT_NEAR(part.position().y, 0.0f, 1e-3);
  pointer({3.25f, -0.25f, 0}, false);
  frames(1);
  EXPECT_NEAR(part.position().x, 3.0f, 1e-3);  // the generic one stays where it is let go

  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "down");
  EXPECT_EQ(seen[seen.size() - 2], "move");
  EXPECT_EQ(seen.back(), "up");
}

TEST(DragEventTest, EverySubscriberRunsInOrderWhileOneLeavesDuringTheRaise) {
  game::DragEvent ev;
  std::vector<int> seen;
  game::DragEvent::Token second = 0;
  ev.subscribe([&] { seen.push_back(1); });
  second = ev.subscribe([&] {
    seen.push_back(2);
    ev.unsubscribe(second);
  });
  ev.subscribe([&] { seen.push_back(3); });
  ev.raise();
  ev.raise();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 3}));
  ev.unsubscribe(1);
  ev.unsubscribe(3);
  EXPECT_TRUE(ev.empty());
}

}  // namespace
}  // namespace lr::test
