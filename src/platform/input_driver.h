// Something that plays the game: it decides each frame's input from what it sees in the
// runtime, as a player looking at the screen would. The headless runner's --autoplay uses one.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/host.h"

namespace lr {

class Runtime;

class InputDriver {
 public:
  virtual ~InputDriver() = default;
  // Before every frame: set the input of the frame about to run.
  virtual void beforeFrame(Runtime& rt, InputState& input) = 0;
  // After every frame: an exit code ends the run; nullopt goes on.
  virtual std::optional<int> afterFrame(Runtime& rt) = 0;
};

// Makes the player of one run (null for none).
using PlayerFactory = std::function<std::unique_ptr<InputDriver>()>;

}  // namespace lr
