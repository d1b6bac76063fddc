#include "hosts/headless/runner.h"

#include "hosts/headless/run_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "hosts/headless/text_util.h"
#include "platform/ads/house_ads.h"
#include "platform/render/software_renderer.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/parental_gate.h"

namespace lr {

// ---------------------------------------------------------------- options

namespace {

std::string quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

// Each option's value check; returns an error text (without the option name) or nothing.
using ValueParser = std::optional<std::string> (*)(std::string_view value, RunnerOptions& o);

std::optional<std::string> sceneIndexValue(std::string_view v, int& out) {
  const auto n = parseInteger<int>(v);
  if (!n || *n < 0) return "expected a scene index (0 or more), got " + quoted(v);
  out = *n;
  return std::nullopt;
}

std::optional<std::string> timeValue(std::string_view v, double& out) {
  const auto t = parseNumber(v);
  if (!t || *t < 0) return "expected a time in seconds (0 or more), got " + quoted(v);
  out = *t;
  return std::nullopt;
}

struct OptionSpec {
  std::string_view name;
  ValueParser parse;  // null for flags
};

const OptionSpec kOptions[] = {
    {"--headless", nullptr},
    {"--autoplay", nullptr},
    {"--monkey", nullptr},
    {"--repeat",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const auto n = parseInteger<int>(v);
       if (!n || *n < 1) return "expected a number of runs (1 or more), got " + quoted(v);
       o.repeat = *n;
       return std::nullopt;
     }},
    {"--scene", [](std::string_view v, RunnerOptions& o) { return sceneIndexValue(v, o.scene); }},
    {"--until-time",
     [](std::string_view v, RunnerOptions& o) {
       double t = 0;
       auto err = timeValue(v, t);
       if (!err) o.untilTime = t;
       return err;
     }},
    {"--until-scene",
     [](std::string_view v, RunnerOptions& o) {
       int n = 0;
       auto err = sceneIndexValue(v, n);
       if (!err) o.untilScene = n;
       return err;
     }},
    {"--fps",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const auto n = parseInteger<int>(v);
       if (!n || *n < 1 || *n > 1000) return "expected frames per second from 1 to 1000, got " + quoted(v);
       o.fps = *n;
       return std::nullopt;
     }},
    {"--seed",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const auto n = parseInteger<uint64_t>(v);
       if (!n) return "expected a whole number (0 or more), got " + quoted(v);
       o.seed = *n;
       return std::nullopt;
     }},
    {"--pref",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const size_t eq = v.find('=');
       const auto n = eq == std::string_view::npos ? std::nullopt : parseInteger<int>(v.substr(eq + 1));
       if (eq == 0 || !n) return "expected KEY=INTEGER, got " + quoted(v);
       o.prefs[std::string(v.substr(0, eq))] = *n;
       return std::nullopt;
     }},
    {"--online",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       if (v != "0" && v != "1") return "expected 0 or 1, got " + quoted(v);
       o.online = v == "1";
       return std::nullopt;
     }},
    {"--family-mode",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       if (v != "0" && v != "1") return "expected 0 or 1, got " + quoted(v);
       o.familyMode = v == "1";
       return std::nullopt;
     }},
    {"--net",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       if (v != "canned" && v != "live") return "expected canned or live, got " + quoted(v);
       o.liveNet = v == "live";
       return std::nullopt;
     }},
    {"--assets",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.assetsDir = std::string(v);
       return std::nullopt;
     }},
    {"--trace",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.trace = std::string(v);
       return std::nullopt;
     }},
    {"--adnet",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       if (std::string why = ads::HouseAdSettings{}.set(v); !why.empty()) return why;
       o.adnet.emplace_back(v);
       return std::nullopt;
     }},
    {"--adnet-file",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.adnetFile = std::string(v);
       return std::nullopt;
     }},
    {"--stats",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.stats = std::string(v);
       return std::nullopt;
     }},
    {"--script",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.script = std::string(v);
       return std::nullopt;
     }},
    {"--screenshot",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const size_t colon = v.find(':');
       ScreenshotRequest shot;
       if (colon == std::string_view::npos || colon + 1 == v.size() || timeValue(v.substr(0, colon), shot.time))
         return "expected TIME:FILE.png, got " + quoted(v);
       shot.file = std::string(v.substr(colon + 1));
       o.screenshots.push_back(std::move(shot));
       return std::nullopt;
     }},
};

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string_view>& args) {
  ParsedOptions out;
  RunnerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [&](const OptionSpec& s) { return s.name == arg; });
    if (option == std::end(kOptions)) {
      out.error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + quoted(arg);
      return out;
    }
    if (!option->parse) {
      (arg == "--autoplay" ? o.autoplay : arg == "--monkey" ? o.monkey : o.headless) = true;
      continue;
    }
    // An option in place of the value means the value was left out ("-" alone is a value).
    if (i + 1 == args.size() || args[i + 1].empty() || args[i + 1].starts_with("--")) {
      out.error = std::string(arg) + " needs a value";
      return out;
    }
    const std::string_view value = args[++i];
    if (auto why = option->parse(value, o)) {
      out.error = std::string(arg) + ": " + *why;
      return out;
    }
  }
  if (o.autoplay && o.monkey) {
    out.error = "--autoplay and --monkey: one player at a time";
    return out;
  }
  if (o.repeat && !(o.headless && o.autoplay)) {
    out.error = "--repeat: repeats headless --autoplay runs only";
    return out;
  }
  out.options = std::move(o);
  return out;
}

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
        rt_(host_, classes, RuntimeConfig{.seed = o.seed, .familyMode = o.familyMode, .assetsDir = o.assetsDir}),
        textures_(o.assetsDir, complain),
        renderer_(textures_, {}, complain),
        adServer_(rt_, std::move(adnet)) {
    rt_.setTextureStore(&textures_);
  }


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

  const RunnerOptions& o_;
  const float dt_;
  HeadlessHost host_;
  Runtime rt_;
  TextureStore textures_;
  SoftwareRenderer renderer_;
  std::unique_ptr<CurlHttp> liveHttp_;
  TraceFile trace_{rt_};
  bool releasePointer_ = false;
  bool releaseBack_ = false;
  ads::HouseAdServer adServer_;  // last: it leaves before the runtime does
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
    rt_.error("script line " + std::to_string(c.line) + ": no object named " + quoted(c.object) +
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
