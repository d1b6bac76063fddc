// The game in the browser. The page (web/boot.js) writes the scene files into the virtual
// file system and hands over the decoded pictures, then calls main with the options of its
// address: `--trace` (?trace=1) writes the trace to the console; `--autoplay` (?autoplay=1)
// plays the whole game, with the trace; `--steps N` (?steps=N) runs N fixed steps per shown
// frame, so a test plays the walkthrough faster than real time; `--software`
// (?renderer=software) draws with the software renderer even where WebGL is there;
// `--webgl-general` (?renderer=webgl-general) sends every picture through WebGL's general
// rules, for checks that compare them with the software renderer; `--pref KEY=INT` (?pref=)
// and `--adnet KEY=VALUE` (?adnet=), repeatable, are the headless runner's options of those
// names, checked and reported as there (the page ends with 2 on a bad one), and preferences
// given so are this run's only: localStorage is neither read nor written. Autoplay runs use
// the headless runner's fixed step, so they take the same course as there.
#pragma once

#include "platform/input_driver.h"
#include "platform/scene/class_info.h"

namespace lr {

// Starts the game on the page's main loop and returns: 0 once it runs, 2 (the page is told)
// when an option or a scene file is bad. `classes` must outlive the page; `makePlayer` makes the
// player of --autoplay.
int runWeb(int argc, char** argv, const ClassRegistry& classes, const PlayerFactory& makePlayer);

}  // namespace lr
