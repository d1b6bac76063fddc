// The headless runner behind `laptop-rescue --headless`: runs the game on the headless host
// at a fixed frame step, feeds it a script of pointer and key actions, writes the trace and
// takes screenshots with the software renderer.
//
// Exit codes: 0 the run ended (stop condition, quit, or the 600 s limit); 1 `--until-scene`
// was given and the scene was never reached; 2 bad options, a bad script, a broken scene
// file (before or during the run) or an output that could not be written.
#pragma once

#include <functional>
#include <memory>

#include "hosts/native/run_options.h"
#include "platform/input_driver.h"
#include "platform/scene/class_info.h"

namespace lr {

// Runs to a stop condition; prints problems to stderr as `laptop-rescue: ...`. Returns the
// exit code. `classes` holds every component class the scene files may name.
// `driver`, when given, sets every frame's input (script commands still apply after it).
int runHeadless(const RunnerOptions& options, const ClassRegistry& classes, InputDriver* driver = nullptr);

// As above, `options.repeat` times when set (once otherwise), each run a fresh runtime and
// a fresh player with the same options; stops at the first run that does not exit 0. After
// each run it prints `walkthrough K rss_kb M` on stdout and, with `--stats`, one JSON line
// of process figures (resident memory, heap in use, open files, threads; the run's objects
// and tweens at its end) for soak checks.
int runHeadless(const RunnerOptions& options, const ClassRegistry& classes, const PlayerFactory& makePlayer);

}  // namespace lr
