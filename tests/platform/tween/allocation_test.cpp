// Counts heap allocations while tweens start, update and complete once the pool is warm.
// This folder is its own test executable, so the counting operator new touches nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/object_table.h"
#include "platform/tween/tween_engine.h"

namespace {
size_t gAllocations = 0;
}

// Out of line, so the compiler does not pair an inlined free with a new expression.
[[gnu::noinline]] void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace lr {
namespace {

TEST(TweenAllocations, NoneOnceWarm) {
  constexpr int kObjects = 2000;
  ObjectTable objects;
  TweenEngine eng{objects};
  eng.setPath("go", {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 4, 0}});
  std::vector<std::unique_ptr<GameObject>> objs;
  for (uint32_t i = 0; i < kObjects; ++i) {
    objs.push_back(std::make_unique<GameObject>(nullptr, ObjectId{i + 1, 1}, "o"));
    objects.add(*objs.back());
  }
  const PathId go = eng.path("go");
  size_t completions = 0;
  eng.setCompletion([&](ObjectId id, std::string_view method) {
    ++completions;
    if (method == "step1") eng.MoveTo(*objs[id.index - 1], {.x = 0, .time = 0.3f, .oncomplete = "step2"});
  });
  eng.reserve(3 * kObjects);

  // Every kind of tween the game uses, completing at different times, some of them
  // restarting themselves from their completion.
  auto startAll = [&] {
    for (size_t i = 0; i < objs.size(); ++i) {
      GameObject& o = *objs[i];
      const float t = 0.25f + 0.01f * static_cast<float>(i % 50);
      eng.MoveTo(o, {.x = 3, .y = 1, .time = t, .oncomplete = "step1"});
      eng.ScaleTo(o, {.x = 1.1f, .y = 1.1f, .time = 0.5f, .ease = Ease::easeOutElastic,
                      .looptype = LoopType::pingPong, .oncomplete = ""});
      if (i % 4 == 0) eng.RotateTo(o, {.z = -1800, .speed = 300.0f, .ease = Ease::linear, .looptype = LoopType::loop});
      if (i % 4 == 1) eng.MoveTo(o, {.path = go, .time = t, .delay = 0.1f, .oncomplete = "gonext"});
    }
  };
  auto run = [&] {
    for (int f = 0; f < 60; ++f) eng.update(1.0f / 60);
  };
  startAll();  // warm: the pool and every slot's path buffer reach their size
  run();
  eng.clear();

  const size_t before = gAllocations;
  startAll();
  const size_t afterStart = gAllocations;
  run();
  const size_t afterRun = gAllocations;
  eng.Stop(*objs[0]);
  eng.clear();
  EXPECT_EQ(afterStart - before, 0u) << "allocations while starting tweens";
  EXPECT_EQ(afterRun - afterStart, 0u) << "allocations in updates and completions";
  EXPECT_GT(completions, static_cast<size_t>(kObjects));
}

}  // namespace
}  // namespace lr
