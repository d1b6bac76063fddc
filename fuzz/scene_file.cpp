// Scene files: any bytes through the whole loader into a runtime with every game class, then
// a few frames so that awake, start and the first updates of what was loaded run too. The
// check on its own must agree with the load: a file it passes loads, one it refuses does not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "game/register.h"
#include "hosts/headless/headless_host.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"

using namespace lr;

namespace {

const ClassRegistry& gameClasses() {
  static const ClassRegistry classes = [] {
    ClassRegistry r;
    game::registerGameClasses(r);
    return r;
  }();
  return classes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeScratch("scene.json", {reinterpret_cast<const char*>(data), size});
  const bool valid = !SceneLoader::validate(path, gameClasses());

  HeadlessHost host;
  host.setEchoErrors(false);
  {
    Runtime rt(host, gameClasses(), {.assetsDir = LR_ASSETS_DIR});
    rt.trace().setSink([](std::string_view) {});
    rt.setBuildScenes({{"fuzzed", path}});
    rt.LoadScene(0);
    if (valid != rt.fatalError().empty()) fuzz::failCheck("the check and the load disagree:", rt.fatalError());
    for (int i = 0; i < 20 && !rt.quitRequested(); ++i) rt.step(1.0f / 60);
  }
  return 0;
}
