// For runs that play the game more than once in one process (soak runs, storms of many
// seeds): the game's process-wide state back to how a new process finds it.
#pragma once

namespace lr::game {

// The cross-scene record and the once-per-process ad guard.
void resetProcessState();

}  // namespace lr::game
