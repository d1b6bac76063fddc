// `laptop-rescue` without --headless: the game in a window, at real time. Of the runner's
// options the window uses --scene, --seed, --assets, --until-time (closes the window at that
// game time), --screenshot (writes the window's picture), --trace (as the headless runner
// writes it) and --script: the script's pointer and key commands become mouse and Escape key
// events in the window's event queue, at the window pixel that shows the command's point.
// Commands run in the frame after their time is reached (game time advances at real time).
// The player that `makePlayer` makes (the autoplay), when there is one, plays through window
// events too; `--stats FILE` writes the run's first-frame time, per-frame work times and peak
// memory as one JSON line.
//
// Exit codes: 0 the game quit or the window was closed; 1 no display or no window; 2 a bad
// script, a trace that cannot be opened, a broken scene file (before or during the run) or a
// screenshot that could not be written.
#pragma once

#include "hosts/native/run_options.h"
#include "platform/input_driver.h"
#include "platform/scene/class_info.h"

namespace lr {

int runDesktop(const RunnerOptions& options, const ClassRegistry& classes, const PlayerFactory& makePlayer = {});

}  // namespace lr
