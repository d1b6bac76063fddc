// One stage scene of the game's assets, run in this process frame by frame with every game
// class: for checks that need an object at an exact world position (snap bounds) or state
// that the trace does not show (sorting orders, attached components).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "game/register.h"
#include "platform/core/math.h"
#include "support/runtime_fixture.h"

namespace lr {

inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

}  // namespace lr

namespace lr::test {

// The slot snap test's bounds, shared by the stages that fit parts (place_sprites): a part
// 0.4 from its slot on one axis does not snap, 0.39 does.
struct SlotCase {
  const char* name;
  float dx, dy;  // from the slot
  bool snaps;
};
inline const SlotCase kSlotBounds[] = {
    {"left_0_4", -0.4f, 0, false},  {"left_0_39", -0.39f, 0, true}, {"below_0_4", 0, -0.4f, false},
    {"below_0_39", 0, -0.39f, true}, {"right_0_4", 0.4f, 0, false},  {"right_0_39", 0.39f, 0, true},
    {"above_0_4", 0, 0.4f, false},  {"above_0_39", 0, 0.39f, true}};
inline std::string slotCaseName(const ::testing::TestParamInfo<SlotCase>& p) { return p.param.name; }

class StageScene : public RuntimeFixture {
 protected:
  static constexpr float kFrame = 1.0f / 60;

  // The runtime traces its teardown: end it while the recorded trace still exists.
  ~StageScene() override { rt.reset(); }

  void load(const std::string& scene) {
    game::registerGameClasses(classes);
    makeRuntime({.assetsDir = LR_ASSETS_DIR});
    rt->setBuildScenes({{scene, std::string(LR_ASSETS_DIR) + "/scenes/" + scene + ".json"}});
    rt->LoadScene(0);
  }

  void runUntil(double t) {
    while (rt->time() < t - 1e-6) rt->step(kFrame);
  }

  GameObject& obj(std::string_view name) const { return rt->find(name); }

  // Presses at the object's position and runs the press frame.
  void press(GameObject& o) {
    pointer(o.position(), true);
    frames(1);
  }

  // Runs one drag frame in which the held object `drag` sits exactly at `to`. A pointer in
  // float screen pixels reaches only every second or third world float, so the pointer goes
  // next to `to` and the press offset makes up the last bit (exactly, as both are close).
  template <class D>
  void dragExactlyTo(D& drag, Vec2 to) {
    pointer({to.x, to.y, 0}, true);
    const Vec2 s = host.inputState().pointer;
    drag.offset = Vec3{to.x, to.y, 0} - rt->camera().ScreenToWorldPoint({s.x, s.y, 0});
    frames(1);
  }

  void release() {
    host.inputState().pointerDown = false;
    frames(1);
  }

  // Calls of `method` on the controller class `cls` traced so far.
  int callsOf(std::string_view cls, std::string_view method) const {
    int n = 0;
    for (const nlohmann::json& e : events("call")) n += e["class"] == cls && e["method"] == method;
    return n;
  }
};

}  // namespace lr::test
