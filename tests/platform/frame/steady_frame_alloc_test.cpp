// A steady scene allocates nothing per frame: the frame loop, triggers, tweens, draw list.
#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "support/allocation_counter.h"
#include "support/steady_scene.h"

namespace lr {
namespace {

TEST(SteadyFrame, AllocatesNothingOnceWarm) {
  HeadlessHost host;
  ClassRegistry classes;
  Runtime rt(host, classes);
  test::SteadyScene scene;
  scene.build(rt, 100, 20);
  for (int i = 0; i < 120; ++i) rt.step(1.0f / 60);  // warm: pools and lists have grown
  const long before = test::heapAllocations();
  for (int i = 0; i < 600; ++i) rt.step(1.0f / 60);
  EXPECT_EQ(test::heapAllocations() - before, 0) << "heap allocations in 600 steady frames";
  EXPECT_EQ(rt.tweens().running(), 20u);
}

}  // namespace
}  // namespace lr
