// A steady scene allocates nothing per frame: the frame loop, triggers, tweens, draw list.
#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "support/allocation_counter.h"
#include "platform/ui/parental_gate.h"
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

// The parental gate held open and typed on, a key every few frames: its pointer handling and
// its drawing allocate nothing either.
TEST(SteadyFrame, AllocatesNothingWhileTheParentalGateIsTypedOn) {
  HeadlessHost host;
  ClassRegistry classes;
  RuntimeConfig config;
  config.familyMode = true;
  Runtime rt(host, classes, config);
  test::SteadyScene scene;
  scene.build(rt, 100, 20);
  rt.step(1.0f / 60);
  rt.OpenURL("https://example.com/store");
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int key = (i / 4) % 2 ? ParentalGate::kDelete : (i / 8) % 10;
      host.inputState().pointer = ParentalGate::keyRect(key).centre();
      host.inputState().pointerDown = i % 4 == 0;
      rt.step(1.0f / 60);
    }
  };
  frames(120);
  const long before = test::heapAllocations();
  frames(600);
  EXPECT_EQ(test::heapAllocations() - before, 0) << "heap allocations in 600 frames at the gate";
  EXPECT_TRUE(rt.gate().isOpen());
}

}  // namespace
}  // namespace lr
