// Helpers for stage scenario tests: queries on a run's trace, and playing a stage from a
// changed copy of its scene file (e.g. with an object taken out) to see how it copes.
//
//   GameRun run = playVariant("s1.json", 1, [](nlohmann::json& s) { removeObject(s, "sk"); },
//                             {"--until-time", "8"}, "at 1 tap laptop\n");
//   EXPECT_NEAR(at(only(run.calls("s1", "step1"), "step1")), 4.5, kFrame);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/game_run.h"
#include "support/temp_dir.h"

namespace lr::test {

constexpr double kFrame = 1.0 / 60;  // one frame of the runner at its default rate

// Game time of a trace event.
inline double at(const nlohmann::json& e) { return e["t"].get<double>(); }

// The one event of `list`; a test failure naming `what` when there are none or several.
inline nlohmann::json only(const std::vector<nlohmann::json>& list, const std::string& what) {
  EXPECT_EQ(list.size(), 1u) << what;
  return list.empty() ? nlohmann::json{{"t", -1.0}} : list.front();
}

// "tween" events of one operation ("request", "start", "complete", "removed"), object and kind.
inline std::vector<nlohmann::json> tweens(const GameRun& run, const std::string& op, const std::string& object,
                                          const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (const nlohmann::json& e : run.of("tween", object))
    if (e["op"] == op && e["kind"] == kind) out.push_back(e);
  return out;
}

// Events of `ev` up to the loading scene (the stage's own part of the run).
inline std::vector<nlohmann::json> stageEvents(const GameRun& run, const std::string& ev) {
  std::vector<nlohmann::json> out;
  for (const nlohmann::json& e : run.trace) {
    if (e["ev"] == "scene" && e["index"] == 9) break;
    if (e["ev"] == ev) out.push_back(e);
  }
  return out;
}

// Events of `ev` for `object` between two times (both included).
inline std::vector<nlohmann::json> between(const GameRun& run, const std::string& ev, const std::string& object,
                                           double from, double to) {
  std::vector<nlohmann::json> out;
  for (const nlohmann::json& e : run.of(ev, object))
    if (at(e) >= from && at(e) <= to) out.push_back(e);
  return out;
}

// A probe's position is (x, y) to float precision.
inline void expectAt(const nlohmann::json& probe, float x, float y) {
  EXPECT_FLOAT_EQ(probe["position"][0].get<float>(), x) << probe;
  EXPECT_FLOAT_EQ(probe["position"][1].get<float>(), y) << probe;
}

// The calls made on a class, in order, as (method, route) pairs.
inline std::vector<std::pair<std::string, std::string>> stepsOf(const GameRun& run, const std::string& cls) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const nlohmann::json& e : run.events("call"))
    if (e["class"] == cls) out.emplace_back(e["method"], e["via"]);
  return out;
}

// Position of an event in the trace, to compare the order of events of one frame.
inline size_t indexOf(const GameRun& run, const nlohmann::json& e) {
  return static_cast<size_t>(std::find(run.trace.begin(), run.trace.end(), e) - run.trace.begin());
}

// The alpha of `object`'s last tint at or before game time `t`; `initial` when it had none.
inline double alphaAt(const GameRun& run, const std::string& object, double t, double initial) {
  double a = initial;
  for (const nlohmann::json& e : run.of("tint", object))
    if (at(e) <= t + 1e-9) a = e["color"][3].get<double>();
  return a;
}

// Removes the first object named `name` anywhere in the scene's object tree; throws when none.
inline void removeObject(nlohmann::json& scene, const std::string& name) {
  std::function<bool(nlohmann::json&)> inList = [&](nlohmann::json& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->value("name", "") == name) {
        list.erase(it);
        return true;
      }
      if (it->contains("children") && inList((*it)["children"])) return true;
    }
    return false;
  };
  if (!inList(scene["objects"])) throw std::invalid_argument("no object named " + name);
}

// The first object named `name` anywhere in the scene's object tree; throws when none.
inline nlohmann::json& objectNamed(nlohmann::json& scene, const std::string& name) {
  std::function<nlohmann::json*(nlohmann::json&)> inList = [&](nlohmann::json& list) -> nlohmann::json* {
    for (auto& o : list) {
      if (o.value("name", "") == name) return &o;
      if (o.contains("children"))
        if (nlohmann::json* found = inList(o["children"])) return found;
    }
    return nullptr;
  };
  if (nlohmann::json* o = inList(scene["objects"])) return *o;
  throw std::invalid_argument("no object named " + name);
}

// Runs the game (options `args`, plus the scene) on the real scene file `file` of the asset
// folder, changed by `edit`. The copy stands at every build index up to `index`, so
// `--scene index` opens it; nothing else is in the build.
inline GameRun playVariant(const std::string& file, int index, const std::function<void(nlohmann::json&)>& edit,
                           std::vector<std::string> args, const std::string& script = "") {
  std::ifstream in(std::filesystem::path(LR_ASSETS_DIR) / "scenes" / file);
  nlohmann::json scene = nlohmann::json::parse(in);
  edit(scene);
  TempDir dir;
  std::filesystem::create_directories(dir.path("scenes"));
  dir.write("scenes/variant.json", scene.dump());
  nlohmann::json list{{"scenes", nlohmann::json::array()}};
  for (int i = 0; i <= index; ++i)
    list["scenes"].push_back({{"name", "variant" + std::to_string(i)}, {"file", "scenes/variant.json"}});
  dir.write("scenes/build.json", list.dump());
  args.insert(args.begin(), {"--scene", std::to_string(index), "--assets", dir.path("")});
  return playGame(std::move(args), script);
}

}  // namespace lr::test
