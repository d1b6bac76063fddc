// The options of `laptop-rescue` that the headless runner and the window share, and their
// parser.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  std::string cpBase = LR_CP_BASE;  // `--cp-base URL`: where the cross-promotion feed is served
  bool liveNet = false;  // `--net live`: real HTTP instead of the canned replies (no headless run repeats then)
  std::string assetsDir = LR_ASSETS_DIR;
  bool assetsGiven = false;  // `--assets DIR` named the folder; otherwise the program looks for it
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

}  // namespace lr
