// One headless frame of a 100-object scene with 20 running tweens (target: < 5 us).
#include <benchmark/benchmark.h>

#include "hosts/headless/headless_host.h"
#include "support/steady_scene.h"

namespace {

// state.range(0): 1 builds the draw list as for a picture, 0 runs as headless frames do.
void BM_HeadlessFrame(benchmark::State& state) {
  lr::HeadlessHost host;
  host.setCapture(state.range(0) != 0);
  lr::ClassRegistry classes;
  lr::Runtime rt(host, classes);
  lr::test::SteadyScene scene;
  scene.build(rt, 100, 20);
  for (int i = 0; i < 120; ++i) rt.step(1.0f / 60);
  for (auto _ : state) rt.step(1.0f / 60);
}
BENCHMARK(BM_HeadlessFrame)->Arg(0)->Arg(1);

}  // namespace
