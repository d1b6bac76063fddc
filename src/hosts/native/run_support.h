// What the headless runner and the desktop window's run share: messages on standard error,
// the --script file, the --trace file, and the build list checked before the first frame.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/native/run_options.h"
#include "hosts/native/script.h"
#include "platform/ads/house_ads.h"
#include "platform/session.h"

namespace lr {

class Runtime;

// Scene and script errors already name their file (`FILE:LINE: ...`) and are printed as they are.
void printLine(std::string_view line);
// Everything else is prefixed with the program's name.
void complain(std::string_view what);

// Reads and parses a script file; false after printing what is wrong.
bool readScript(const std::string& path, std::vector<ScriptCommand>& out);

// The house-ad server's settings: --adnet-file's lines, then the --adnet options over them;
// false after printing what is wrong.
bool readAdnetSettings(const RunnerOptions& o, ads::HouseAdSettings& out);

// The session of a native run: the options' seed, family mode and assets, pictures read with
// libpng, and the house-ad server's settings.
SessionSettings nativeSessionSettings(const RunnerOptions& o, ads::HouseAdSettings adnet);

// Loads the build list and checks --scene, --until-scene and every scene file; false after
// printing what is wrong.
bool loadBuildScenes(Runtime& rt, const RunnerOptions& o);

// The --trace file ("-" for standard output). The runtime outlives it: its teardown writes nothing.
class TraceFile {
 public:
  explicit TraceFile(Runtime& rt) : rt_(rt) {}
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // False after printing what is wrong; an empty path writes no trace.
  bool open(const std::string& path);
  void flush();

 private:
  Runtime& rt_;
  std::FILE* file_ = nullptr;
};

}  // namespace lr
