#include "hosts/desktop/desktop_run.h"

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include <SDL.h>

#include "hosts/desktop/desktop_host.h"
#include "hosts/native/freetype_glyphs.h"
#include "hosts/native/png_io.h"
#include "hosts/native/run_support.h"
#include "hosts/native/script.h"
#include "platform/core/in_quotes.h"
#include "platform/render/software_renderer.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"
#include "platform/session.h"
#include "platform/ui/parental_gate.h"

namespace lr {

namespace {

constexpr double kMaxFrameTime = 0.1;    // a longer stall is not replayed as one big step
constexpr double kMinFrameTime = 1.0 / 60;  // the software path has no vsync: pace at 60 fps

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

// Turns script commands into window events. Called after each step with the step's time:
// commands whose time has been reached are queued as events, which the next frame's
// pollEvents() reads, and the release of a tap or key press is queued one frame after its
// press. Script time is the steps' sum, which runs on while a full-screen ad or the parental
// gate holds game time, as the headless runner's frames do. Probes are not run in the window
// (they need the headless runner's fixed frames to mean anything).
class ScriptFeeder {
 public:
  explicit ScriptFeeder(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {
    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  }

  void afterStep(Runtime& rt, DesktopHost& host, double step) {
    clock_ += step;
    if (std::exchange(releasePointer_, false)) host.pushPointer(pointer_, false);
    if (std::exchange(releaseBack_, false)) host.pushEscape(false);
    for (; next_ < commands_.size() && commands_[next_].time <= clock_ + 1e-9; ++next_) apply(commands_[next_], rt, host);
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

  // Points the pointer at the command's world point, a key of the open parental gate, or the
  // centre of the object's collider (its position when it has none; active objects first). A
  // missing object is an error line.
  bool aim(const ScriptCommand& c, Runtime& rt) {
    Vec3 world{};
    if (const std::optional<int> key = ParentalGate::keyNamed(c.object); key && rt.gate().isOpen()) {
      pointer_ = ParentalGate::keyRect(*key).centre();
      return true;
    }
    if (c.point) {
      world = {c.point->x, c.point->y, 0};
    } else {
      GameObject* o = rt.tryFind(c.object);
      if (!o)
        rt.forEachObject([&](GameObject& each) {
          if (!o && each.name() == c.object) o = &each;
        });
      if (!o) {
        rt.error("script line " + std::to_string(c.line) + ": no object named " + inQuotes(c.object));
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
  double clock_ = 0;
  Vec2 pointer_{};
  bool releasePointer_ = false, releaseBack_ = false;
};

// Turns a player's per-frame input (the autoplay) into window events, queued before the
// frame's pollEvents() so they take the whole input path in that same frame.
class DriverFeeder {
 public:
  explicit DriverFeeder(InputDriver* driver) : driver_(driver) {}

  void beforeFrame(Runtime& rt, DesktopHost& host) {
    if (!driver_) return;
    InputState next = last_;
    driver_->beforeFrame(rt, next);
    const bool press = next.pointerDown != last_.pointerDown;
    if (press || next.pointer.x != last_.pointer.x || next.pointer.y != last_.pointer.y)
      host.pushPointer(next.pointer, press ? std::optional<bool>(next.pointerDown) : std::nullopt);
    if (next.backDown != last_.backDown) host.pushEscape(next.backDown);
    last_ = next;
  }
  std::optional<int> afterFrame(Runtime& rt) { return driver_ ? driver_->afterFrame(rt) : std::nullopt; }

 private:
  InputDriver* driver_;
  InputState last_;
};

// The figures of `--stats`: when the first frame reached the screen, how long the game's own
// work of each frame took (stepping and drawing, without handing the picture over), frames
// that opened a scene apart, and the peak resident memory.
class RunStats {
 public:
  explicit RunStats(bool on) : on_(on) {
    if (on_) workMs_.reserve(1 << 16);
  }
  // `sceneLoaded`: the frame opened a scene (read its file and decoded its pictures).
  void frame(double workSeconds, bool sceneLoaded) {
    if (!on_) return;
    if (workMs_.empty() && loadMaxMs_ == 0)
      firstFrameUnixMs_ = std::chrono::duration<double, std::milli>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
    const auto ms = static_cast<float>(workSeconds * 1000);
    if (sceneLoaded)
      loadMaxMs_ = std::max(loadMaxMs_, ms), ++loads_;
    else
      workMs_.push_back(ms);
  }
  bool write(const std::string& file) const {
    if (!on_) return true;
    std::vector<float> sorted = workMs_;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) { return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))]; };
    double sum = 0;
    size_t over = 0, overFrame = 0;  // over 8 ms, and over a whole frame at 60 Hz
    for (float ms : sorted) {
      sum += ms;
      over += ms > 8;
      overFrame += ms > 16.7f;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[512];
    std::snprintf(line, sizeof line,
                  "{\"first_frame_unix_ms\":%.3f,\"frames\":%zu,\"work_ms_mean\":%.3f,\"work_ms_p50\":%.3f,"
                  "\"work_ms_p99\":%.3f,\"work_ms_max\":%.3f,\"frames_over_8ms\":%zu,\"frames_over_16_7ms\":%zu,\"scene_loads\":%zu,"
                  "\"scene_load_ms_max\":%.3f,\"peak_rss_kb\":%ld}\n",
                  firstFrameUnixMs_, sorted.size(), sorted.empty() ? 0.0 : sum / static_cast<double>(sorted.size()),
                  at(0.5), at(0.99), sorted.empty() ? 0.0 : static_cast<double>(sorted.back()), over, overFrame, loads_,
                  static_cast<double>(loadMaxMs_), usage.ru_maxrss);
    if (file == "-") return std::fputs(line, stdout) >= 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << line;
    return static_cast<bool>(out.flush());
  }

 private:
  bool on_;
  double firstFrameUnixMs_ = 0;
  std::vector<float> workMs_;  // frames that opened no scene
  float loadMaxMs_ = 0;
  size_t loads_ = 0;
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

int runDesktop(const RunnerOptions& o, const ClassRegistry& classes, const PlayerFactory& makePlayer) {
  const std::unique_ptr<InputDriver> driver = makePlayer ? makePlayer() : nullptr;  // first, as a headless run's
#ifdef __GLIBC__
  // Decoded pictures come and go with the scenes; a fixed threshold keeps each in its own
  // mapping, returned to the system when let go (glibc would otherwise raise the threshold
  // after the first such release and keep later pictures in a heap that does not shrink).
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  const SdlVideo sdl;
  if (!sdl.hasDisplay()) {
    printLine("no display; run with --headless for a window-less run");
    return 1;
  }
  std::vector<ScriptCommand> commands;
  ads::HouseAdSettings adnet;
  if (!o.script.empty() && !readScript(o.script, commands)) return 2;
  if (!readAdnetSettings(o, adnet)) return 2;
  Session session(classes, nativeSessionSettings(o, std::move(adnet)));
  SoftwareRenderer renderer(session.textures(), {.glyphs = openFreetypeGlyphs}, complain);
  std::string why;
  std::unique_ptr<DesktopHost> host = DesktopHost::open(renderer, o.assetsDir + "/audio", why);
  if (!host) {
    complain(why);
    return 1;
  }
  // The session ends before the window goes, so its analytics end reaches the window's file.
  const struct EndFirst {
    Session& session;
    ~EndFirst() { session.end(); }
  } endFirst{session};
  if (!o.prefs.empty()) host->setPrefs(o.prefs);
  Runtime& rt = session.start(*host, host->analyticsSink());
  TraceFile trace(rt);
  if (!trace.open(o.trace) || !loadBuildScenes(rt, o)) return 2;
  ScriptFeeder script(std::move(commands));
  DriverFeeder player(driver.get());
  RunStats stats(!o.stats.empty());

  std::vector<ScreenshotRequest> shots = o.screenshots;
  std::stable_sort(shots.begin(), shots.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });
  size_t nextShot = 0;
  auto end = [&](int code) {
    rt.notifyQuitting();
    trace.flush();
    if (!stats.write(o.stats)) {
      complain("--stats: cannot write " + o.stats);
      if (code == 0) code = 2;
    }
    return code;
  };

  rt.LoadScene(o.scene);
  Clock clock;
  for (;;) {
    player.beforeFrame(rt, *host);
    if (!host->pollEvents()) break;
    const double elapsed = clock.elapsed();
    if (host->paused()) {
      SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw until the window is back
      clock.elapsed();                     // the time away is not game time
      continue;
    }
    const int sceneBefore = rt.sceneIndex();
    const auto step = static_cast<float>(std::min(elapsed, kMaxFrameTime));
    rt.step(step);
    stats.frame(clock.peek() - host->lastPresentSeconds(), rt.sceneIndex() != sceneBefore);
    if (!rt.fatalError().empty()) return end(2);  // the runtime has logged it
    script.afterStep(rt, *host, step);
    if (std::optional<int> code = player.afterFrame(rt)) return end(*code);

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
