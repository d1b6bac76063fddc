// The headless runner behind `laptop-rescue --headless`: runs the game on the headless host
// at a fixed frame step, feeds it a script of pointer and key actions, writes the trace and
// takes screenshots with the software renderer.
//
// Exit codes: 0 the run ended (stop condition, quit, or the 600 s limit); 1 `--until-scene`
// was given and the scene was never reached; 2 bad options, a bad script, a broken scene
// file (before or during the run) or an output that could not be written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_driver.h"
#include "platform/scene/class_info.h"

namespace lr {

struct ScreenshotRequest {
  double time = 0;
  std::string file;
};

struct RunnerOptions {
  bool headless = false;
  int scene = 0;
  std::optional<double> untilTime;
  std::optional<int> untilScene;
  int fps = 60;
  uint64_t seed = 1;
  std::map<std::string, int, std::less<>> prefs;
  bool online = true;
  bool familyMode = LR_FAMILY_MODE != 0;  // `--family-mode 0|1`
  bool liveNet = false;  // `--net live`: real HTTP instead of the canned replies (no headless run repeats then)
  std::string assetsDir = LR_ASSETS_DIR;
  std::string trace;   // empty: no trace; "-": standard output
  std::string script;  // empty: no script
  std::vector<ScreenshotRequest> screenshots;
  bool autoplay = false;  // a player plays the whole game (the caller passes the driver)
  bool monkey = false;    // a random player storms the game (the caller passes the driver)
  std::optional<int> repeat;  // `--repeat N`: N runs in one process, a `walkthrough K rss_kb M` line after each
  std::string stats;      // file for the run's timing and memory figures ("-": stdout); headless: with --repeat
  std::vector<std::string> adnet;  // `--adnet KEY=VALUE`: how the house-ad server answers
  std::string adnetFile;           // `--adnet-file FILE`: such settings one a line, under the options
};

// Game time after which a run without `--until-time` stops.
inline constexpr double kRunnerTimeLimit = 600;

struct ParsedOptions {
  std::optional<RunnerOptions> options;
  std::string error;  // what is wrong, naming the option; empty when `options` is set
};

// A pure function of the arguments (without the program name): no files are opened here.
ParsedOptions parseOptions(const std::vector<std::string_view>& args);

// Runs to a stop condition; prints problems to stderr as `laptop-rescue: ...`. Returns the
// exit code. `classes` holds every component class the scene files may name.
// `driver`, when given, sets every frame's input (script commands still apply after it).
int runHeadless(const RunnerOptions& options, const ClassRegistry& classes, InputDriver* driver = nullptr);

// Makes the player of one run (null for none).
using PlayerFactory = std::function<std::unique_ptr<InputDriver>()>;
// As above, `options.repeat` times when set (once otherwise), each run a fresh runtime and
// a fresh player with the same options; stops at the first run that does not exit 0. After
// each run it prints `walkthrough K rss_kb M` on stdout and, with `--stats`, one JSON line
// of process figures (resident memory, heap in use, open files, threads; the run's objects
// and tweens at its end) for soak checks.
int runHeadless(const RunnerOptions& options, const ClassRegistry& classes, const PlayerFactory& makePlayer);

}  // namespace lr
