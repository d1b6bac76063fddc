// laptop-rescue in the browser: the game's classes and its autoplay over the web host.
#include <memory>

#include "game/autoplay.h"
#include "game/register.h"
#include "hosts/web/web_run.h"
#include "platform/scene/class_info.h"

int main(int argc, char** argv) {
  static lr::ClassRegistry registry;  // the page's game is never torn down
  lr::game::registerGameClasses(registry);
  return lr::runWeb(argc, argv, registry, [] { return std::make_unique<lr::game::Autoplay>(); });
}
