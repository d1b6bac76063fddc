/*
 * Runs the game in-process through the headless runner and turns the trace it writes into JSON
 * events that tests can query. playGame builds the options, runs to the end, then loads the trace
 * file line by line. The GameRun queries are linear scans over that list, return copies in trace
 * order and leave the trace unchanged.
 */
#include "support/game_run.h"

#include <fstream>
#include <sstream>

#include "game/autoplay.h"
#include "game/monkey.h"
#include "game/register.h"
#include "hosts/headless/runner.h"
#include "support/temp_dir.h"

namespace lr::test {

std::vector<nlohmann::json> GameRun::events(const std::string& ev) const {
  std::vector<nlohmann::json> out;
  for (const auto& j : trace)
    if (j.value("ev", "") == ev) out.push_back(j);
  return out;
}

std::vector<nlohmann::json> GameRun::calls(const std::string& cls, const std::string& method) const {
  std::vector<nlohmann::json> out;
  for (const auto& j : trace)
    if (j.value("ev", "") == "call" && j.value("class", "") == cls && j.value("method", "") == method)
      out.push_back(j);
  return out;
}

std::vector<nlohmann::json> GameRun::of(const std::string& ev, const std::string& object) const {
  std::vector<nlohmann::json> out;
  for (const auto& j : trace)
    if (j.value("ev", "") == ev && j.value("object", "") == object) out.push_back(j);
  return out;
}

double GameRun::firstTime(const std::string& ev, const std::string& object) const {
  // An empty object matches on ev alone, so events with no "object" key count too.
  for (const auto& j : trace)
    if (j.value("ev", "") == ev && (object.empty() || j.value("object", "") == object)) return j["t"].get<double>();
  return -1;
}

std::vector<int> GameRun::sceneOrder() const {
  std::vector<int> out;
  // On a const json, operator[] cannot add a missing key, so every "scene" event must carry
  // "index".
  for (const auto& j : events("scene")) out.push_back(j["index"].get<int>());
  return out;
}

std::vector<std::string> GameRun::errors() const {
  std::vector<std::string> out;
  for (const auto& j : events("error")) out.push_back(j["text"].get<std::string>());
  return out;
}

const ClassRegistry& gameClasses() {
  // Built on the first call and shared by every later run in the process.
  static const ClassRegistry registry = [] {
    ClassRegistry r;
    game::registerGameClasses(r);
    return r;
  }();
  return registry;
}

GameRun playGame(std::vector<std::string> args, const std::string& script) {
  TempDir dir;
  const std::string tracePath = dir.path("trace.jsonl");
  args.insert(args.begin(), "--headless");
  args.push_back("--trace");
  args.push_back(tracePath);
  if (!script.empty()) {
    const std::string scriptPath = dir.write("play.script", script);
    args.push_back("--script");
    args.push_back(scriptPath);
  }
  // The views point into the strings of args, so args must not change from here on.
  std::vector<std::string_view> views(args.begin(), args.end());
  GameRun run;
  const ParsedOptions parsed = parseOptions(views);
  if (!parsed.options) {
    // The trace stays empty here, so errors() is empty too; check exitCode first.
    run.exitCode = 2;
    return run;
  }
  game::Autoplay player;
  game::Monkey monkey(parsed.options->seed, parsed.options->fps);
  InputDriver* driver = nullptr;
  if (parsed.options->autoplay) driver = &player;
  // Monkey wins when both options are set; with neither, the driver stays null.
  if (parsed.options->monkey) driver = &monkey;
  run.exitCode = runHeadless(*parsed.options, gameClasses(), driver);
  std::ifstream in(tracePath);
  std::string line;
  // With exceptions off, a malformed line becomes a discarded value instead of throwing.
  while (std::getline(in, line))
    if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line, nullptr, false));
  return run;
}

}  // namespace lr::test
