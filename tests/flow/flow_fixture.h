// Scenario tests of the game flow. The cross-scene record and the once-per-process ad guard
// outlive every run in this process, so each test starts them afresh.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "monetization/ad_handler.h"
#include "support/game_run.h"

namespace lr::test {

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::GameManager::Instance() = game::GameManager{};
    game::GameConstants::firstTimeCheck = false;
  }
};

// One frame of the 60 fps runner, with room for rounding of the trace's times.
inline constexpr double kFrame = 1.5 / 60;

// The "ad" operations of a run, in order.
inline std::vector<std::string> adOps(const GameRun& run) {
  std::vector<std::string> out;
  for (const auto& e : run.events("ad")) out.push_back(e["op"].get<std::string>());
  return out;
}

// Index in the trace of the first event matching ev and, when given, op and object; -1 when none.
inline int traceIndex(const GameRun& run, const std::string& ev, const std::string& op = "",
                      const std::string& object = "") {
  for (size_t i = 0; i < run.trace.size(); ++i) {
    const auto& j = run.trace[i];
    if (j.value("ev", "") == ev && (op.empty() || j.value("op", "") == op) &&
        (object.empty() || j.value("object", "") == object))
      return static_cast<int>(i);
  }
  return -1;
}

// Tween events of one object and operation ("request", "start", "complete").
inline std::vector<nlohmann::json> tweens(const GameRun& run, const std::string& object, const std::string& op) {
  std::vector<nlohmann::json> out;
  for (const auto& e : run.of("tween", object))
    if (e["op"] == op) out.push_back(e);
  return out;
}

}  // namespace lr::test
