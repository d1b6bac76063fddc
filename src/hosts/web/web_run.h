// The game in the browser. The page (web/boot.js) writes the scene files into the virtual
// file system and hands over the decoded pictures, then calls main with the options of its
// address: `--trace` (?trace=1) writes the trace to the console; `--autoplay` (?autoplay=1)
// plays the whole game, with the trace; `--steps N` (?steps=N) runs N fixed steps per shown
// frame, so a test plays the walkthrough faster than real time; `--software`
// (?renderer=software) draws with the software renderer even where WebGL is there;
// `--webgl-general` (?renderer=webgl-general) sends every picture through WebGL's general
// rules, for checks that compare them with the software renderer. Autoplay runs use the
// headless runner's fixed step, so they take the same course as there.
#pragma once

#include "platform/input_driver.h"
#include "platform/scene/class_info.h"

namespace lr {

// Starts the game on the page's main loop and returns: 0 once it runs, 2 (the page is told)
// when a scene file is broken. `classes` must outlive the page; `makePlayer` makes the
// player of --autoplay.
int runWeb(int argc, char** argv, const ClassRegistry& classes, const PlayerFactory& makePlayer);

}  // namespace lr
