/*
 * Prepares a native run from its parsed options: reads the script and house-ad settings, fills in
 * the session's settings, checks the scenes and routes trace lines to a file. Steps that can fail
 * print their own reason on standard error and return false, so the caller only has to stop.
 * Messages that already carry a file position go through printLine; those about an option go
 * through complain.
 */
#include "hosts/native/run_support.h"

#include "hosts/native/png_io.h"
#include "platform/core/local_file.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"

namespace lr {

void printLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void complain(std::string_view what) { printLine("laptop-rescue: " + std::string(what)); }

bool readScript(const std::string& path, std::vector<ScriptCommand>& out) {
  const FileRead file = readLocalFile(path, kScriptFile);
  if (!file) {
    complain("--script " + file.error);
    return false;
  }
  ParsedScript parsed = parseScript(file.bytes);
  if (parsed.error) {
    printLine(path + ":" + std::to_string(parsed.error->line) + ": " + parsed.error->message);
    return false;
  }
  // Reached only when reading and parsing both succeeded, so a failure leaves the caller's list as
  // it was.
  out = std::move(parsed.commands);
  return true;
}

bool readAdnetSettings(const RunnerOptions& o, ads::HouseAdSettings& out) {
  if (!o.adnetFile.empty()) {
    const FileRead file = readLocalFile(o.adnetFile, kSettingsFile);
    if (!file) {
      complain("--adnet-file " + file.error);
      return false;
    }
    if (std::string why = out.read(file.bytes, o.adnetFile); !why.empty()) {
      printLine(why);
      return false;
    }
  }
  // Runs after the file, so an option is applied over the file's settings. The first refused
  // setting ends the loop; those applied before it stay in `out`.
  for (const std::string& setting : o.adnet)
    if (std::string why = out.set(setting); !why.empty()) {
      complain("--adnet: " + why);
      return false;
    }
  return true;
}

SessionSettings nativeSessionSettings(const RunnerOptions& o, ads::HouseAdSettings adnet) {
  return SessionSettings{
      .runtime = {.seed = o.seed, .familyMode = o.familyMode, .assetsDir = o.assetsDir, .feedBase = o.cpBase},
      .pictures = readPng,
      .textureError = complain,
      .adnet = std::move(adnet),
  };
}

bool loadBuildScenes(Runtime& rt, const RunnerOptions& o) {
  try {
    rt.setBuildScenes(SceneLoader::loadBuildList(o.assetsDir));
  } catch (const SceneError& e) {
    printLine(e.message);
    return false;
  }
  const int count = static_cast<int>(rt.buildScenes().size());
  // The number of scenes is known only once the list is loaded, so the upper bound is checked
  // here: with 5 scenes, index 4 passes and 5 is refused.
  auto inBuild = [&](std::string_view option, int index) {
    if (index < count) return true;
    complain(std::string(option) + ": no scene " + std::to_string(index) + " in the build list (scenes 0 to " +
             std::to_string(count - 1) + ")");
    return false;
  };
  if (!inBuild("--scene", o.scene) || (o.untilScene && !inBuild("--until-scene", *o.untilScene))) return false;
  for (const SceneEntry& e : rt.buildScenes())
    if (auto err = SceneLoader::validate(e.file, rt.classes())) {
      printLine(err->message);
      return false;
    }
  return true;
}

TraceFile::~TraceFile() {
  // The sink holds the raw FILE pointer, so it is removed before the file is closed; a later trace
  // line would otherwise write to a closed file. Standard output stays open for the rest of the
  // process.
  rt_.trace().setSink(nullptr);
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
