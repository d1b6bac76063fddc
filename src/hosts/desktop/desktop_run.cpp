#include "hosts/desktop/desktop_run.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <SDL.h>

#include "hosts/desktop/desktop_host.h"
#include "platform/render/software_renderer.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"

namespace lr {

namespace {

constexpr double kMaxFrameTime = 0.1;    // a longer stall is not replayed as one big step
constexpr double kMinFrameTime = 1.0 / 120;  // without vsync, do not spin the processor

void printLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void complain(std::string_view what) { printLine("laptop-rescue: " + std::string(what)); }

// SDL is shut down after everything that uses it, on every way out.
struct SdlVideo {
  bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  ~SdlVideo() { SDL_Quit(); }

  // SDL falls back to its window-less drivers when there is no display; those count as a
  // display only when SDL_VIDEODRIVER asks for them by name.
  bool hasDisplay() const {
    if (!ok) return false;
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "offscreen" && driver != "dummy") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && driver == asked;
  }
};

// Loads the build list and checks every scene file before the first frame.
bool loadScenes(Runtime& rt, const RunnerOptions& o) {
  try {
    rt.setBuildScenes(SceneLoader::loadBuildList(o.assetsDir));
  } catch (const SceneError& e) {
    printLine(e.message);
    return false;
  }
  const int count = static_cast<int>(rt.buildScenes().size());
  if (o.scene >= count) {
    complain("--scene: no scene " + std::to_string(o.scene) + " in the build list (scenes 0 to " +
             std::to_string(count - 1) + ")");
    return false;
  }
  for (const SceneEntry& e : rt.buildScenes())
    if (auto err = SceneLoader::validate(e.file, rt.classes())) {
      printLine(err->message);
      return false;
    }
  return true;
}

class Clock {
 public:
  // Seconds since the last call of elapsed().
  double peek() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
  }
  double elapsed() {
    const double s = peek();
    last_ = SDL_GetPerformanceCounter();
    return s;
  }

 private:
  Uint64 last_ = SDL_GetPerformanceCounter();
};

}  // namespace

int runDesktop(const RunnerOptions& o, const ClassRegistry& classes) {
  const SdlVideo sdl;
  if (!sdl.hasDisplay()) {
    printLine("no display; run with --headless for a window-less run");
    return 1;
  }
  TextureStore textures(o.assetsDir, complain);
  SoftwareRenderer renderer(textures, {}, complain);
  std::string why;
  std::unique_ptr<DesktopHost> host = DesktopHost::open(renderer, o.assetsDir + "/audio", why);
  if (!host) {
    complain(why);
    return 1;
  }
  Runtime rt(*host, classes, RuntimeConfig{.seed = o.seed, .assetsDir = o.assetsDir});
  if (!loadScenes(rt, o)) return 2;

  std::vector<ScreenshotRequest> shots = o.screenshots;
  std::stable_sort(shots.begin(), shots.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });
  size_t nextShot = 0;
  auto end = [&](int code) {
    rt.notifyQuitting();
    return code;
  };

  rt.LoadScene(o.scene);
  Clock clock;
  while (host->pollEvents()) {
    const double elapsed = clock.elapsed();
    if (host->paused()) {
      SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw until the window is back
      clock.elapsed();                     // the time away is not game time
      continue;
    }
    rt.step(static_cast<float>(std::min(elapsed, kMaxFrameTime)));
    if (!rt.fatalError().empty()) return end(2);  // the runtime has logged it

    for (; nextShot < shots.size() && shots[nextShot].time <= rt.time(); ++nextShot)
      if (!writePng(shots[nextShot].file, host->picture(), why)) {
        complain("--screenshot: cannot write " + why);
        return end(2);
      }
    if (rt.quitRequested() || host->quitCalled()) break;
    if (o.untilTime && rt.time() >= *o.untilTime) {
      SDL_Event close{};
      close.type = SDL_QUIT;
      SDL_PushEvent(&close);  // ends the loop the way closing the window does
    }
    if (const double spent = clock.peek(); spent < kMinFrameTime)
      SDL_Delay(static_cast<Uint32>((kMinFrameTime - spent) * 1000));
  }
  return end(0);
}

}  // namespace lr
