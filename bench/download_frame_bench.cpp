// Frame time of the main menu while an 8 MB picture downloads (and decodes) over real HTTP
// from a server on 127.0.0.1, next to the same frames with nothing in flight. A frame is
// what a window frame costs: the runtime's step and the 1024 x 640 software picture.
// The server sends about 4 MB a second, so each download stays in flight about two seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/register.h"
#include "hosts/headless/headless_host.h"
#include "hosts/native/curl_http.h"
#include "hosts/native/freetype_glyphs.h"
#include "hosts/native/png_io.h"
#include "platform/render/software_renderer.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace {

// Random pixels do not compress, so the file is about the size of the pixels: 1440 x 1440
// RGBA is 8.3 MB, just under the 8 MiB limit.
std::string writeBigPicture(const lr::test::TempDir& dir) {
  lr::RgbaImage img(1440, 1440);
  std::mt19937 rng(7);
  for (auto& b : img.pixels) b = static_cast<uint8_t>(rng());
  std::string why;
  lr::writePng(dir.path("big.png"), img, why);
  return "big.png";
}

void BM_MenuFrame(benchmark::State& state) {
  const bool download = state.range(0) != 0;
  lr::test::TempDir dir;
  const std::string file = writeBigPicture(dir);
  lr::test::HttpServer server(dir.path(""));
  const std::string url = server.url(file + "?rate=4000000");

  lr::HeadlessHost host;
  host.setEchoErrors(false);
  lr::CurlHttp http;
  host.setLiveHttp(&http);
  lr::ClassRegistry classes;
  lr::game::registerGameClasses(classes);
  lr::Runtime rt(host, classes, lr::RuntimeConfig{.assetsDir = LR_ASSETS_DIR});
  lr::TextureStore textures(lr::readPng, LR_ASSETS_DIR, [](std::string_view) {});
  rt.setTextureStore(&textures);
  lr::SoftwareRenderer renderer(textures, {.glyphs = lr::openFreetypeGlyphs});
  lr::RgbaImage picture(1024, 640);
  rt.setBuildScenes(lr::SceneLoader::loadBuildList(LR_ASSETS_DIR, "scenes/build.json"));
  rt.LoadScene(0);
  for (int i = 0; i < 240; ++i) rt.step(1.0f / 60);

  std::optional<lr::HttpRequest> req;
  int completed = 0, failed = 0;
  int64_t framesInFlight = 0;
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    if (download && (!req || req->isDone())) {
      if (req) (req->response().succeeded() ? completed : failed)++;
      req = rt.http().GetTexture(url);
    }
    const auto t0 = std::chrono::steady_clock::now();
    rt.step(1.0f / 60);
    renderer.render(host.lastFrame(), picture);
    benchmark::DoNotOptimize(picture.pixels.data());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    framesInFlight += download && !req->isDone();
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["worst_ms"] = ms.back();
  if (download) {
    state.counters["downloads_done"] = completed;
    state.counters["downloads_failed"] = failed;
    state.counters["frames_in_flight"] = static_cast<double>(framesInFlight);
  }
}
// Enough frames for a few downloads; real time, since the worker threads work meanwhile.
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3000)->UseRealTime();

}  // namespace
