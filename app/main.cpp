// laptop-rescue: the game's executable. Only the headless host exists in this build.
#include <cstdio>
#include <string_view>
#include <vector>

#include "game/autoplay.h"
#include "game/register.h"
#include "hosts/headless/runner.h"
#include "platform/scene/class_info.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const lr::ParsedOptions parsed = lr::parseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "laptop-rescue: %s\n", parsed.error.c_str());
    return 2;
  }
  if (!parsed.options->headless) {
    std::fprintf(stderr,
                 "laptop-rescue: the desktop window is not available in this build; "
                 "run with --headless\n");
    return 1;
  }
  lr::ClassRegistry registry;
  lr::game::registerGameClasses(registry);
  if (parsed.options->autoplay) {
    lr::game::Autoplay player;
    return lr::runHeadless(*parsed.options, registry, &player);
  }
  return lr::runHeadless(*parsed.options, registry);
}
