#include "hosts/headless/runner.h"

#include "hosts/native/run_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include "hosts/headless/headless_host.h"
#include "hosts/native/freetype_glyphs.h"
#include "hosts/native/png_io.h"
#include "hosts/native/script.h"
#include "platform/ads/house_ads.h"
#include "platform/core/in_quotes.h"
#include "platform/render/software_renderer.h"
#include "platform/session.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"
#include "platform/session.h"
#include "platform/ui/parental_gate.h"

namespace lr {

// ---------------------------------------------------------------- the run

namespace {

// The first frame whose game time (frame k at k / fps) is at least `t`; frame 1 is the first step.
uint64_t dueFrame(double t, int fps) {
  const double f = std::ceil(t * fps - 1e-6);
  if (f < 1) return 1;
  if (f >= 1e18) return UINT64_MAX;
  return static_cast<uint64_t>(f);
}

class HeadlessRun {
 public:
  HeadlessRun(const RunnerOptions& o, const ClassRegistry& classes, ads::HouseAdSettings adnet)
      : o_(o),
        dt_(1.0f / static_cast<float>(o.fps)),
        session_(classes, nativeSessionSettings(o, std::move(adnet))),
        renderer_(session_.textures(), {.glyphs = openFreetypeGlyphs}, complain),
        rt_(session_.start(host_, {})) {}  // no event file: analytics lines go nowhere

  int run(std::vector<ScriptCommand> script, InputDriver* driver);
  // What the run leaves behind: live objects and tweens in the pool.
  size_t objectsLeft() const { return rt_.objectCount(); }
  size_t tweensLeft() { return rt_.tweens().running(); }

 private:
  void apply(const ScriptCommand& c);
  void probe(const ScriptCommand& c);
  GameObject* object(std::string_view name) const;
  std::optional<Vec2> screenPoint(const ScriptCommand& c);
  bool screenshot(const ScreenshotRequest& shot);
  bool failed() const;
  int finish(int code);
  void keepToTheClockWhileDownloading();

  const RunnerOptions& o_;
  const float dt_;
  HeadlessHost host_;
  Session session_;
  SoftwareRenderer renderer_;
  Runtime& rt_;
  std::unique_ptr<CurlHttp> liveHttp_;
  TraceFile trace_{rt_};
  bool releasePointer_ = false;
  bool releaseBack_ = false;
};

// Active objects first, as a tap would find them; then inactive ones, so probes see those too.
GameObject* HeadlessRun::object(std::string_view name) const {
  if (GameObject* o = rt_.tryFind(name)) return o;
  GameObject* found = nullptr;
  rt_.forEachObject([&](GameObject& o) {
    if (!found && o.name() == name) found = &o;
  });
  return found;
}

// The command's point in design-size screen pixels: its world point, the centre of a key of
// the open parental gate, or the centre of the object's collider (its position when it has
// none). A missing object is an error line, and the command does nothing.
std::optional<Vec2> HeadlessRun::screenPoint(const ScriptCommand& c) {
  Vec3 world{};
  const std::optional<int> key = c.point ? std::nullopt : ParentalGate::keyNamed(c.object);
  if (key && rt_.gate().isOpen()) {
    return ParentalGate::keyRect(*key).centre();
  } else if (c.point) {
    world = {c.point->x, c.point->y, 0};
  } else if (GameObject* o = object(c.object)) {
    world = o->collider ? o->transformPoint({o->collider->offset.x, o->collider->offset.y, 0}) : o->position();
  } else {
    rt_.error("script line " + std::to_string(c.line) + ": no object named " + inQuotes(c.object) +
              (key ? " (the parental gate is not open)" : ""));
    return std::nullopt;
  }
  const Vec3 s = rt_.camera().WorldToScreenPoint(world);
  return Vec2{s.x, s.y};
}

void HeadlessRun::apply(const ScriptCommand& c) {
  InputState& in = host_.inputState();
  std::optional<Vec2> at;
  if (c.op == ScriptOp::Tap || c.op == ScriptOp::Press || c.op == ScriptOp::Move) {
    at = screenPoint(c);
    if (!at) return;
    in.pointer = *at;
  }
  switch (c.op) {
    case ScriptOp::Tap:
      in.pointerDown = true;
      releasePointer_ = true;
      break;
    case ScriptOp::Press: in.pointerDown = true; break;
    case ScriptOp::Move: break;
    case ScriptOp::Release: in.pointerDown = false; break;
    case ScriptOp::KeyBack:
      in.backDown = true;
      releaseBack_ = true;
      break;
    case ScriptOp::Probe: break;  // after the frame, see run()
  }
}

void HeadlessRun::probe(const ScriptCommand& c) {
  GameObject* o = object(c.object);
  if (!o) {
    rt_.trace().event("probe").str("object", c.object).boolean("missing", true);
    return;
  }
  const Vec3 p = o->position(), s = o->localScale();
  const float pos[3] = {p.x, p.y, p.z}, scale[3] = {s.x, s.y, s.z};
  auto ev = rt_.trace().event("probe");
  ev.str("object", c.object).vec("position", pos, 3).num("rotation", o->eulerAngles().z).vec("scale", scale, 3);
  ev.boolean("active", o->activeInHierarchy());
  if (o->sprite)
    ev.num("alpha", o->sprite->color.a);
  else if (o->image)
    ev.num("alpha", o->image->color.a);
  else
    ev.raw("alpha", "null");
  const std::string_view sprite = o->sprite ? o->sprite->spriteName() : std::string_view{};
  if (sprite.empty())
    ev.raw("sprite", "null");
  else
    ev.str("sprite", sprite);
}

bool HeadlessRun::screenshot(const ScreenshotRequest& shot) {
  RgbaImage frame(SoftwareRenderer::kDefaultWidth, SoftwareRenderer::kDefaultHeight);
  renderer_.render(host_.lastFrame(), frame);
  std::string why;
  if (writePng(shot.file, frame, why)) return true;
  complain("--screenshot: cannot write " + why);
  return false;
}

// A scene that could not be loaded during the run. The runtime has written it to its error
// log, which the host echoes to stderr; it is printed here only if that did not happen.
bool HeadlessRun::failed() const {
  const std::string& fatal = rt_.fatalError();
  if (fatal.empty()) return false;
  if (host_.errorLines().empty() || host_.errorLines().back() != fatal) printLine(fatal);
  return true;
}

// A live run keeps to the clock while a download is in flight, so the answer reaches the game
// at about the game time it would in play, not after the run has raced past it.
void HeadlessRun::keepToTheClockWhileDownloading() {
  if (liveHttp_ && rt_.http().inFlight() > 0) std::this_thread::sleep_for(std::chrono::duration<float>(dt_));
}

int HeadlessRun::finish(int code) {
  rt_.notifyQuitting();
  trace_.flush();
  return code;
}

int HeadlessRun::run(std::vector<ScriptCommand> script, InputDriver* driver) {
  if (!trace_.open(o_.trace)) return 2;
  if (!o_.prefs.empty()) host_.setPrefs(o_.prefs);
  host_.setReachability(o_.online ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable);
  if (o_.liveNet) {
    liveHttp_ = std::make_unique<CurlHttp>();
    host_.setLiveHttp(liveHttp_.get());
  }

  if (!loadBuildScenes(rt_, o_)) return 2;

  // Commands in the order they become due; file order among those of one frame.
  std::stable_sort(script.begin(), script.end(), [&](const ScriptCommand& a, const ScriptCommand& b) {
    return dueFrame(a.time, o_.fps) < dueFrame(b.time, o_.fps);
  });
  std::vector<ScreenshotRequest> shots = o_.screenshots;
  std::stable_sort(shots.begin(), shots.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });

  rt_.LoadScene(o_.scene);
  const uint64_t lastFrame = dueFrame(o_.untilTime.value_or(kRunnerTimeLimit), o_.fps);
  size_t nextCommand = 0, nextShot = 0;
  bool reached = false;
  for (uint64_t frame = 1;; ++frame) {
    if (failed()) return finish(2);
    InputState& in = host_.inputState();
    if (std::exchange(releasePointer_, false)) in.pointerDown = false;
    if (std::exchange(releaseBack_, false)) in.backDown = false;
    if (driver) driver->beforeFrame(rt_, in);
    const size_t firstCommand = nextCommand;
    for (; nextCommand < script.size() && dueFrame(script[nextCommand].time, o_.fps) <= frame; ++nextCommand)
      apply(script[nextCommand]);

    host_.setCapture(nextShot < shots.size() && dueFrame(shots[nextShot].time, o_.fps) <= frame);
    keepToTheClockWhileDownloading();
    rt_.step(dt_);
    if (failed()) return finish(2);

    for (size_t i = firstCommand; i < nextCommand; ++i)
      if (script[i].op == ScriptOp::Probe) probe(script[i]);
    for (; nextShot < shots.size() && dueFrame(shots[nextShot].time, o_.fps) <= frame; ++nextShot)
      if (!screenshot(shots[nextShot])) return finish(2);

    if (driver)
      if (std::optional<int> code = driver->afterFrame(rt_)) return finish(*code);
    reached = o_.untilScene && rt_.sceneIndex() == *o_.untilScene;
    if (rt_.quitRequested() || reached || frame >= lastFrame) break;
  }

  for (; nextShot < shots.size(); ++nextShot)
    complain("--screenshot " + shots[nextShot].file + ": not taken, the run ended first");
  if (o_.untilScene && !reached && !rt_.quitRequested() && !o_.untilTime) {
    complain("--until-scene: scene " + std::to_string(*o_.untilScene) + " not reached in " +
             std::to_string(static_cast<int>(kRunnerTimeLimit)) + " s of game time");
    return finish(1);
  }
  return finish(0);
}

}  // namespace

namespace {

// A caller's player lent to the runs without handing over its ownership.
class BorrowedPlayer final : public InputDriver {
 public:
  explicit BorrowedPlayer(InputDriver& player) : player_(player) {}
  void beforeFrame(Runtime& rt, InputState& input) override { player_.beforeFrame(rt, input); }
  std::optional<int> afterFrame(Runtime& rt) override { return player_.afterFrame(rt); }

 private:
  InputDriver& player_;
};

// Entries of a /proc directory (open files, threads), not counting the one that lists them.
int countEntries(const char* dir) {
  DIR* d = opendir(dir);
  if (!d) return -1;
  int n = 0;
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  const bool listsFds = std::string_view(dir) == "/proc/self/fd";
  closedir(d);
  return listsFds ? n - 1 : n;
}

long residentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// After each repeated run: the line on stdout, and the process figures for --stats.
bool reportRun(int k, size_t objects, size_t tweens, std::FILE* stats) {
  const long rss = residentKb();
  std::printf("walkthrough %d rss_kb %ld\n", k, rss);
  std::fflush(stdout);
  if (!stats) return true;
  const auto heapKb = static_cast<unsigned long>(mallinfo2().uordblks / 1024);
  std::fprintf(stats,
               "{\"walkthrough\":%d,\"rss_kb\":%ld,\"heap_kb\":%lu,\"fds\":%d,\"threads\":%d,\"objects\":%zu,"
               "\"tweens\":%zu}\n",
               k, rss, heapKb, countEntries("/proc/self/fd"), countEntries("/proc/self/task"), objects, tweens);
  return std::fflush(stats) == 0;
}

}  // namespace

int runHeadless(const RunnerOptions& options, const ClassRegistry& classes, InputDriver* driver) {
  PlayerFactory lend;
  if (driver) lend = [driver] { return std::make_unique<BorrowedPlayer>(*driver); };
  return runHeadless(options, classes, lend);
}

int runHeadless(const RunnerOptions& options, const ClassRegistry& classes, const PlayerFactory& makePlayer) {
  std::vector<ScriptCommand> commands;
  if (!options.script.empty() && !readScript(options.script, commands)) return 2;
  ads::HouseAdSettings adnet;
  if (!readAdnetSettings(options, adnet)) return 2;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> statsFile(nullptr, std::fclose);
  std::FILE* stats = nullptr;
  if (options.repeat && !options.stats.empty()) {
    if (options.stats != "-") statsFile.reset(std::fopen(options.stats.c_str(), "w"));
    stats = options.stats == "-" ? stdout : statsFile.get();
    if (!stats) {
      complain("--stats " + options.stats + ": cannot open for writing");
      return 2;
    }
  }
  const int runs = options.repeat.value_or(1);
  for (int k = 1; k <= runs; ++k) {
    int code = 0;
    size_t objects = 0, tweens = 0;
    {
      const std::unique_ptr<InputDriver> player = makePlayer ? makePlayer() : nullptr;
      HeadlessRun run(options, classes, adnet);
      code = run.run(commands, player.get());
      objects = run.objectsLeft();
      tweens = run.tweensLeft();
    }
    if (options.repeat && !reportRun(k, objects, tweens, stats)) {
      complain("--stats " + options.stats + ": cannot write");
      return 2;
    }
    if (code != 0) return code;
  }
  return 0;
}

}  // namespace lr
