// The tween engine's per-frame cost with many running moves, and the cost of starting
// tweens once the pool is warm. Counters: "per_tween" (time per tween per frame),
// "per_object" (the same objects touched without tweens, the memory floor), "per_move"
// (the same moves as a bare loop over arrays, the arithmetic floor) and "per_start" (time
// per started tween). scripts/tween_floor.py prints the engine's time over the bare loop's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/object_table.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_stream.h"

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

// The arithmetic floor under BM_TweenUpdate: the same moves (3 floats, easeOutExpo, 1 s,
// steps of 1/60 s, the exact target at the end, looping) as one loop over parallel arrays
// that writes plain arrays of positions. The engine differs in what it must do besides:
// it finds each object's core through the object table by id (the object may be gone,
// inactive or in a hierarchy) and writes the position there, checks first whether any
// tween ends, repeats or starts this frame, and steps those by every rule, completions
// included; this loop only restarts a finished move.
void BM_TweenFloorSoA(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<float> tx(n), ty(n), tz(n), elapsed(n, 0.0f), x(n), y(n), z(n);
  for (size_t i = 0; i < n; ++i) {
    const TweenRequest r = moveRequest(i);
    tx[i] = *r.x, ty[i] = *r.y, tz[i] = *r.z;  // from 0: the target is the distance too
  }
  constexpr float dt = 1.0f / 60;
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      const float e = elapsed[i] + dt;
      const bool end = e + 1e-5f >= 1.0f;
      const float f = 1.0f - ease_detail::exp2Neg(-10.0f * e);
      x[i] = pick(end, tx[i], tx[i] * f);
      y[i] = pick(end, ty[i], ty[i] * f);
      z[i] = pick(end, tz[i], tz[i] * f);
      elapsed[i] = pick(end, std::max(0.0f, e - 1.0f), e);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(x.data());
  state.counters["per_move"] = perItem(n);
}
BENCHMARK(BM_TweenFloorSoA)->Arg(1000)->Arg(10000)->Arg(64000);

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
