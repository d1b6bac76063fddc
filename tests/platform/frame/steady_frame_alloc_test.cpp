// A steady scene allocates nothing per frame: the frame loop, triggers, tweens, draw list.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "hosts/headless/headless_host.h"
#include "support/steady_scene.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lr {
namespace {

TEST(SteadyFrame, AllocatesNothingOnceWarm) {
  HeadlessHost host;
  ClassRegistry classes;
  Runtime rt(host, classes);
  test::SteadyScene scene;
  scene.build(rt, 100, 20);
  for (int i = 0; i < 120; ++i) rt.step(1.0f / 60);  // warm: pools and lists have grown
  const long before = g_allocations.load();
  for (int i = 0; i < 600; ++i) rt.step(1.0f / 60);
  EXPECT_EQ(g_allocations.load() - before, 0) << "heap allocations in 600 steady frames";
  EXPECT_EQ(rt.tweens().running(), 20u);
}

}  // namespace
}  // namespace lr
