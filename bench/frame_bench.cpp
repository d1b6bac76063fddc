// One headless frame of a 100-object scene with 20 running tweens (target: < 5 us).
#include <benchmark/benchmark.h>

#include "hosts/headless/headless_host.h"
#include "support/steady_scene.h"

namespace {

void BM_HeadlessFrame(benchmark::State& state) {
  lr::HeadlessHost host;
  lr::ClassRegistry classes;
  lr::Runtime rt(host, classes);
  lr::test::SteadyScene scene;
  scene.build(rt, 100, 20);
  for (int i = 0; i < 120; ++i) rt.step(1.0f / 60);
  for (auto _ : state) rt.step(1.0f / 60);
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace
