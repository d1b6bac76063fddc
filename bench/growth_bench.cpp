// How the whole frame grows with the scene: Runtime::step at 1k, 10k and 64k objects in
// three mixes, with the draw list built (drawn:1, a frame on screen) and without (drawn:0, a
// headless frame), and the teardown of a large scene. Counters: "per_object"
// (time per object per frame), "per_moving" (per moving object), "per_object" of the
// teardown (time per object destroyed).
// Targets: still under 1 ns an object; 10% moving under 3 ns; all moving with colliders under
// 20 ns at 64k; at 64k within 1.5 times the 1k figure in every mix; 64k torn down in 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "hosts/headless/headless_host.h"
#include "platform/scene/runtime.h"
#include "support/steady_scene.h"

namespace lr {
namespace {

enum class Mix { Still, TenthMoving, AllMovingWithColliders };

// Objects on a grid a unit apart, each with a sprite; the moving ones go to and fro by a
// third of a unit; with colliders, one in ten is a trigger, so neighbours touch now and then.
struct GrowthScene {
  SpriteCollection collection;

  void build(Runtime& rt, int objects, Mix mix) {
    test::addBoxSprite(collection);
    rt.tweens().reserve(static_cast<size_t>(objects));
    for (int i = 0; i < objects; ++i) {
      GameObject& o = rt.createObject("obj");
      const Vec3 at{static_cast<float>(i % 256), static_cast<float>(i / 256), 0};
      o.setLocalPosition(at);
      test::giveBoxSprite(o, collection, i % 7);
      if (mix == Mix::AllMovingWithColliders) {
        o.collider = std::make_unique<BoxCollider>();
        o.collider->size = {0.7f, 0.7f};
        o.collider->isTrigger = i % 10 == 0;
      }
      if (moving(mix, i))
        rt.tweens().MoveTo(o, {.x = at.x + 0.34f, .y = at.y, .z = 0, .time = 0.5f + 0.01f * static_cast<float>(i % 13),
                               .ease = Ease::easeOutSine, .looptype = LoopType::pingPong, .oncomplete = ""});
    }
  }
  static bool moving(Mix mix, int i) {
    return mix == Mix::AllMovingWithColliders || (mix == Mix::TenthMoving && i % 10 == 0);
  }
};

benchmark::Counter perItem(double n) {
  return benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GrowthStep(benchmark::State& state, Mix mix) {
  const auto n = static_cast<int>(state.range(0));
  HeadlessHost host;
  host.setCapture(state.range(1) != 0);
  ClassRegistry classes;
  Runtime rt(host, classes);
  GrowthScene scene;
  scene.build(rt, n, mix);
  int moving = 0;
  for (int i = 0; i < n; ++i) moving += GrowthScene::moving(mix, i) ? 1 : 0;
  for (int i = 0; i < 120; ++i) rt.step(1.0f / 60);
  for (auto _ : state) rt.step(1.0f / 60);
  state.counters["per_object"] = perItem(n);
  if (moving > 0) state.counters["per_moving"] = perItem(moving);
}
void growthArgs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{1000, 10000, 64000}, {1, 0}})->ArgNames({"objects", "drawn"})->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK_CAPTURE(BM_GrowthStep, still, Mix::Still)->Apply(growthArgs);
BENCHMARK_CAPTURE(BM_GrowthStep, tenth_moving, Mix::TenthMoving)->Apply(growthArgs);
BENCHMARK_CAPTURE(BM_GrowthStep, all_moving_colliders, Mix::AllMovingWithColliders)->Apply(growthArgs);

// The runtime's end with every object of a scene (sprites, a tween on every tenth).
void BM_GrowthTeardown(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  HeadlessHost host;
  ClassRegistry classes;
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<Runtime>(host, classes);
    GrowthScene scene;
    scene.build(*rt, n, Mix::TenthMoving);
    rt->step(1.0f / 60);
    state.ResumeTiming();
    rt.reset();
  }
  state.counters["per_object"] = perItem(n);
}
BENCHMARK(BM_GrowthTeardown)->Arg(64000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace lr
