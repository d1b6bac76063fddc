// laptop-rescue: the game's executable. A window by default; --headless for the headless runner.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "game/autoplay.h"
#include "game/fresh_start.h"
#include "game/monkey.h"
#include "game/register.h"
#include "hosts/headless/runner.h"
#include "hosts/native/asset_location.h"
#ifdef LR_HAVE_DESKTOP
#include "hosts/desktop/desktop_run.h"
#endif
#include "platform/scene/class_info.h"

// Turns the command line into options, then hands them to the desktop or the headless runner along
// with the class registry and a factory for input drivers. The runner's result becomes the exit
// code; rejected options end the process with 2 before anything is registered.
int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const lr::ParsedOptions parsed = lr::parseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "laptop-rescue: %s\n", parsed.error.c_str());
    return 2;
  }
  lr::ClassRegistry registry;
  lr::game::registerGameClasses(registry);
  // A copy, since `parsed` is const and the assets folder may still be filled in; the factory
  // below refers to it, so it must outlive the run.
  lr::RunnerOptions o = *parsed.options;
  if (!o.assetsGiven) o.assetsDir = lr::findAssetsDir();
  // Called before each run: every run of --repeat starts as a new process would.
  const lr::PlayerFactory player = [&o]() -> std::unique_ptr<lr::InputDriver> {
    lr::game::resetProcessState();
    // Tested first, so autoplay wins if both flags are set.
    if (o.autoplay) return std::make_unique<lr::game::Autoplay>();
    if (o.monkey) return std::make_unique<lr::game::Monkey>(o.seed, o.fps);
    return nullptr;
  };
  if (!o.headless) {
#ifdef LR_HAVE_DESKTOP
    return lr::runDesktop(o, registry, player);
#else
    std::fprintf(stderr,
                 "laptop-rescue: the desktop window is not available in this build; "
                 "run with --headless\n");
    return 1;
#endif
  }
  return lr::runHeadless(o, registry, player);
}
