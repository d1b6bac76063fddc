// The tween engine's per-frame cost with many running moves, and the cost of starting
// tweens once the pool is warm. Counters: "per_tween" (time per tween per frame),
// "per_object" (the same objects touched without tweens, the memory floor) and
// "per_start" (time per started tween).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/object_table.h"
#include "platform/tween/tween_engine.h"

namespace lr {
namespace {

// Objects made one after another, as a scene load makes them, each listed in `table`.
std::vector<std::unique_ptr<GameObject>> makeObjects(size_t n, ObjectTable& table) {
  std::vector<std::unique_ptr<GameObject>> objs;
  objs.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    objs.push_back(std::make_unique<GameObject>(nullptr, ObjectId{static_cast<uint32_t>(i + 1), 1}, "o"));
    table.add(*objs.back());
  }
  return objs;
}

// Time per tween (or object) per iteration.
benchmark::Counter perItem(size_t n) {
  return benchmark::Counter(static_cast<double>(n),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

TweenRequest moveRequest(size_t i) {
  const float f = static_cast<float>(i % 97);
  // 1 s of easeOutExpo on x, y and z; looping, so the tweens never run out.
  return {.x = f, .y = -f, .z = f * 0.5f, .time = 1, .ease = Ease::easeOutExpo, .looptype = LoopType::loop,
          .oncomplete = ""};
}

void BM_TweenUpdate(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  ObjectTable table;
  auto objs = makeObjects(n, table);
  TweenEngine eng{table};
  eng.setCompletion([](ObjectId, std::string_view) {});
  eng.reserve(n);
  for (size_t i = 0; i < n; ++i) eng.MoveTo(*objs[i], moveRequest(i));
  for (auto _ : state) {
    eng.update(1.0f / 60);
    benchmark::ClobberMemory();
  }
  state.counters["per_tween"] = perItem(n);
  eng.clear();
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Arg(10000)->Arg(64000);

// The floor under BM_TweenUpdate: the same objects, each checked for activity and given a
// new position, without tweens. What is left above it is the engine's own cost.
void BM_ObjectTouchFloor(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  ObjectTable table;
  auto objs = makeObjects(n, table);
  float x = 0;
  for (auto _ : state) {
    x += 1.0f / 60;
    for (auto& o : objs)
      if (o->activeSelf() && !o->parent()) o->setLocalPosition({x, -x, x});
    benchmark::ClobberMemory();
  }
  state.counters["per_object"] = perItem(n);
}
BENCHMARK(BM_ObjectTouchFloor)->Arg(1000)->Arg(10000)->Arg(64000);

void BM_TweenStartWarm(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  ObjectTable table;
  auto objs = makeObjects(n, table);
  TweenEngine eng{table};
  eng.reserve(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) eng.MoveTo(*objs[i], moveRequest(i));
    state.PauseTiming();
    eng.clear();
    state.ResumeTiming();
  }
  state.counters["per_start"] = perItem(n);
}
BENCHMARK(BM_TweenStartWarm)->Arg(10000);

}  // namespace
}  // namespace lr
