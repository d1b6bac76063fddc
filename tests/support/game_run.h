// Plays the game in this process through the headless runner, with the real assets and
// every game class: a script of player actions in, the trace out, for scenario tests.
//
//   GameRun run = playGame({"--scene", "1", "--until-time", "12"}, "at 1 tap laptop\n");
//   EXPECT_EQ(run.calls("s1", "b1p").size(), 1u);
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lr {
class ClassRegistry;
}

namespace lr::test {

// Every class of the game, registered once.
const ClassRegistry& gameClasses();

struct GameRun {
  int exitCode = -1;
  std::vector<nlohmann::json> trace;

  std::vector<nlohmann::json> events(const std::string& ev) const;
  // "call" events of one class and method (any route).
  std::vector<nlohmann::json> calls(const std::string& cls, const std::string& method) const;
  // Events of `ev` whose "object" is `object`.
  std::vector<nlohmann::json> of(const std::string& ev, const std::string& object) const;
  // Game time of the first event matching ev (and object, when given); -1 when none.
  double firstTime(const std::string& ev, const std::string& object = "") const;
  // The scene indexes in the order they opened.
  std::vector<int> sceneOrder() const;
  std::vector<std::string> errors() const;
};

// `args` are runner options after --headless (a --trace is added); `script` is written to a
// temporary file and passed as --script when not empty.
GameRun playGame(std::vector<std::string> args, const std::string& script = "");

}  // namespace lr::test
