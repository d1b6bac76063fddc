// One software-rendered 1024 x 640 frame of each scene, four seconds after it opened (target:
// well under 8 ms, the budget of a 60 fps window). The pictures are the built art.
#include <benchmark/benchmark.h>

#include "game/register.h"
#include "hosts/headless/headless_host.h"
#include "hosts/native/freetype_glyphs.h"
#include "hosts/native/png_io.h"
#include "platform/render/software_renderer.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"

namespace {

void BM_RenderScene(benchmark::State& state) {
  lr::HeadlessHost host;
  host.setCapture(true);
  lr::ClassRegistry classes;
  lr::game::registerGameClasses(classes);
  lr::Runtime rt(host, classes, lr::RuntimeConfig{.assetsDir = LR_ASSETS_DIR});
  rt.setBuildScenes(lr::SceneLoader::loadBuildList(LR_ASSETS_DIR, "scenes/build.json"));
  rt.LoadScene(static_cast<int>(state.range(0)));
  for (int i = 0; i < 240; ++i) rt.step(1.0f / 60);
  const lr::DrawList& frame = host.lastFrame();
  if (frame.items.empty()) state.SkipWithError("the scene drew nothing");

  lr::TextureStore textures(lr::readPng, LR_ASSETS_DIR, [](std::string_view) {});
  lr::SoftwareRenderer renderer(textures, {.glyphs = lr::openFreetypeGlyphs});
  lr::RgbaImage image(1024, 640);
  for (auto _ : state) {
    renderer.render(frame, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["items"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_RenderScene)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace
