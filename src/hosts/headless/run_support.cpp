/*
 * Holds the steps around a run that can fail on user input: reading the script and ad settings,
 * checking the build list and writing the trace. Each loader prints its own message and returns
 * false, so a caller only has to stop. TraceFile lends its file to the runtime's trace as a sink
 * and takes it back on destruction.
 */
#include "hosts/headless/run_support.h"

#include <fstream>
#include <sstream>

#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"

namespace lr {

void printLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void complain(std::string_view what) { printLine("laptop-rescue: " + std::string(what)); }

bool readScript(const std::string& path, std::vector<ScriptCommand>& out) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file sets the fail bit on text, not on in, so it passes this test and is parsed as an
  // empty script.
  if (!in || in.bad()) {
    complain("--script " + path + ": cannot read the file");
    return false;
  }
  ParsedScript parsed = parseScript(text.str());
  if (parsed.error) {
    printLine(path + ":" + std::to_string(parsed.error->line) + ": " + parsed.error->message);
    return false;
  }
  out = std::move(parsed.commands);
  return true;
}

bool readAdnetSettings(const RunnerOptions& o, ads::HouseAdSettings& out) {
  if (!o.adnetFile.empty()) {
    std::ifstream in(o.adnetFile, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
      complain("--adnet-file " + o.adnetFile + ": cannot read the file");
      return false;
    }
    if (std::string why = out.read(text.str(), o.adnetFile); !why.empty()) {
      printLine(why);
      return false;
    }
  }
  // Applied after the file and in the order given; the first rejected setting ends the loop, with
  // the earlier ones already in out.
  for (const std::string& setting : o.adnet)
    if (std::string why = out.set(setting); !why.empty()) {
      complain("--adnet: " + why);
      return false;
    }
  return true;
}

bool loadBuildScenes(Runtime& rt, const RunnerOptions& o) {
  try {
    rt.setBuildScenes(SceneLoader::loadBuildList(o.assetsDir));
  } catch (const SceneError& e) {
    printLine(e.message);
    return false;
  }
  // Taken after the list is set, since the bounds come from it: with 5 scenes, index 4 passes and
  // 5 is refused.
  const int count = static_cast<int>(rt.buildScenes().size());
  auto inBuild = [&](std::string_view option, int index) {
    if (index < count) return true;
    complain(std::string(option) + ": no scene " + std::to_string(index) + " in the build list (scenes 0 to " +
             std::to_string(count - 1) + ")");
    return false;
  };
  if (!inBuild("--scene", o.scene) || (o.untilScene && !inBuild("--until-scene", *o.untilScene))) return false;
  // Checks the whole list, not just the starting scene, so a broken later scene is reported before
  // the first frame.
  for (const SceneEntry& e : rt.buildScenes())
    if (auto err = SceneLoader::validate(e.file, rt.classes())) {
      printLine(err->message);
      return false;
    }
  return true;
}

TraceFile::~TraceFile() {
  // The sink holds the raw file pointer, so it must be removed before the file is closed.
  rt_.trace().setSink(nullptr);
  // stdout belongs to the process and may be written to after this run, so it stays open.
  if (file_ && file_ != stdout) std::fclose(file_);
}

bool TraceFile::open(const std::string& path) {
  if (path.empty()) return true;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (!file_) {
    complain("--trace " + path + ": cannot open for writing");
    return false;
  }
  rt_.trace().setSink([f = file_](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
  });
  return true;
}

void TraceFile::flush() {
  if (file_) std::fflush(file_);
}

}  // namespace lr
