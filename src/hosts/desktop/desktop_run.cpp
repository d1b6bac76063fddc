#include "hosts/desktop/desktop_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include <SDL.h>

#include "hosts/desktop/desktop_host.h"
#include "hosts/headless/script.h"
#include "platform/render/software_renderer.h"
#include "hosts/headless/run_support.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"

namespace lr {

namespace {

constexpr double kMaxFrameTime = 0.1;    // a longer stall is not replayed as one big step
constexpr double kMinFrameTime = 1.0 / 120;  // without vsync, do not spin the processor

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

// Turns script commands into window events. Called after each step: commands whose time has
// been reached are queued as events, which the next frame's pollEvents() reads, and the
// release of a tap or key press is queued one frame after its press. Probes are not run in
// the window (they need the headless runner's fixed frames to mean anything).
class ScriptFeeder {
 public:
  explicit ScriptFeeder(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {
    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  }

  void afterStep(Runtime& rt, DesktopHost& host) {
    if (std::exchange(releasePointer_, false)) host.pushPointer(pointer_, false);
    if (std::exchange(releaseBack_, false)) host.pushEscape(false);
    for (; next_ < commands_.size() && commands_[next_].time <= rt.time(); ++next_) apply(commands_[next_], rt, host);
  }

 private:
  void apply(const ScriptCommand& c, Runtime& rt, DesktopHost& host) {
    switch (c.op) {
      case ScriptOp::Tap:
      case ScriptOp::Press:
      case ScriptOp::Move:
        if (!aim(c, rt)) return;
        host.pushPointer(pointer_, c.op == ScriptOp::Move ? std::nullopt : std::optional<bool>(true));
        releasePointer_ = c.op == ScriptOp::Tap;
        break;
      case ScriptOp::Release: host.pushPointer(pointer_, false); break;
      case ScriptOp::KeyBack:
        host.pushEscape(true);
        releaseBack_ = true;
        break;
      case ScriptOp::Probe: break;
    }
  }

  // Points the pointer at the command's world point or at the centre of the object's collider
  // (its position when it has none; active objects first). A missing object is an error line.
  bool aim(const ScriptCommand& c, Runtime& rt) {
    Vec3 world{};
    if (c.point) {
      world = {c.point->x, c.point->y, 0};
    } else {
      GameObject* o = rt.tryFind(c.object);
      if (!o)
        rt.forEachObject([&](GameObject& each) {
          if (!o && each.name() == c.object) o = &each;
        });
      if (!o) {
        rt.error("script line " + std::to_string(c.line) + ": no object named \"" + c.object + "\"");
        return false;
      }
      world = o->collider ? o->transformPoint({o->collider->offset.x, o->collider->offset.y, 0}) : o->position();
    }
    const Vec3 s = rt.camera().WorldToScreenPoint(world);
    pointer_ = {s.x, s.y};
    return true;
  }

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  Vec2 pointer_{};
  bool releasePointer_ = false, releaseBack_ = false;
};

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
  std::vector<ScriptCommand> commands;
  if (!o.script.empty() && !readScript(o.script, commands)) return 2;
  TextureStore textures(o.assetsDir, complain);
  SoftwareRenderer renderer(textures, {}, complain);
  std::string why;
  std::unique_ptr<DesktopHost> host = DesktopHost::open(renderer, o.assetsDir + "/audio", why);
  if (!host) {
    complain(why);
    return 1;
  }
  Runtime rt(*host, classes, RuntimeConfig{.seed = o.seed, .assetsDir = o.assetsDir});
  TraceFile trace(rt);
  if (!trace.open(o.trace) || !loadBuildScenes(rt, o)) return 2;
  ScriptFeeder script(std::move(commands));

  std::vector<ScreenshotRequest> shots = o.screenshots;
  std::stable_sort(shots.begin(), shots.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });
  size_t nextShot = 0;
  auto end = [&](int code) {
    rt.notifyQuitting();
    trace.flush();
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
    script.afterStep(rt, *host);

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
