// Input scripts of the headless runner: one command a line, `at T COMMAND`; `#` starts a
// comment line; blank lines are ignored.
//
//   at 1.5 tap next        pointer to the object's centre (its collider's centre when it has
//                          one), down at 1.5 s, up in the next frame
//   at 2 press 1.2 -0.5    pointer to a world point (or `press NAME`), button down
//   at 2.1 move NAME       pointer to an object's centre (or `move X Y`), button unchanged
//   at 2.2 release         button up
//   at 3 key back          back key down in that frame, up in the next
//   at 4 probe laptop      writes the object's transform, activity, tint and sprite to the trace
//   at 5 tap gate_ok       a key of the open parental gate (gate_key_0 ... gate_key_9,
//                          gate_delete, gate_ok, gate_close), before any object of that name
//
// Object names are the rest of the line, so they may contain spaces. Each command runs in
// frame T x fps (frames count on while a full-screen ad or the parental gate holds game
// time); lines need not be in time order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace lr {

enum class ScriptOp { Tap, Press, Move, Release, KeyBack, Probe };

struct ScriptCommand {
  double time = 0;
  int line = 0;
  ScriptOp op = ScriptOp::Tap;
  std::string object;         // empty when `point` is given or the command takes none
  std::optional<Vec2> point;  // world units
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;  // in file order
  std::optional<ScriptError> error;
};

ParsedScript parseScript(std::string_view text);

}  // namespace lr
