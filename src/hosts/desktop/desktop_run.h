// `laptop-rescue` without --headless: the game in a window, at real time. Of the runner's
// options the window uses --scene, --seed, --assets, --until-time (closes the window at that
// game time) and --screenshot (writes the window's picture).
//
// Exit codes: 0 the game quit or the window was closed; 1 no display or no window; 2 a broken
// scene file (before or during the run) or a screenshot that could not be written.
#pragma once

#include "hosts/headless/runner.h"
#include "platform/scene/class_info.h"

namespace lr {

int runDesktop(const RunnerOptions& options, const ClassRegistry& classes);

}  // namespace lr
