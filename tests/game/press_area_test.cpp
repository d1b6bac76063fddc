// Every button and draggable of the game takes a press anywhere around its picture, within
// at least kMinPressSize a side: measured on every object of every scene file as it loads
// (panels and dialogs that open later included) and, for the drag components that the
// stages attach as they go, on every target in every frame of a walkthrough.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "game/autoplay.h"
#include "game/fresh_start.h"
#include "hosts/headless/runner.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

// The world box of an object's own picture (its sprite), if it has one.
std::optional<PressArea> pictureOf(const GameObject& o) {
  const SpriteDef* def = o.sprite ? o.sprite->def() : nullptr;
  if (!def) return std::nullopt;
  const float x0 = -def->pivot.x * def->size.x, x1 = x0 + def->size.x;
  const float y0 = -def->pivot.y * def->size.y, y1 = y0 + def->size.y;
  Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vec3 c : {Vec3{x0, y0, 0}, Vec3{x1, y0, 0}, Vec3{x1, y1, 0}, Vec3{x0, y1, 0}}) {
    const Vec3 w = o.transformPoint(c);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
  }
  return PressArea{(lo + hi) * 0.5f, hi - lo};
}

// Checks every object that takes a touch (only the active ones when `activeOnly`), once per
// scene and object name, and notes what it measured.
class PressAreas {
 public:
  void check(Runtime& rt, bool activeOnly) {
    rt.forEachObject([&](GameObject& o) {
      // Buttons count whether enabled yet or not: each is measured as the scene file has it.
      const bool answers = o.tapButton || o.button || rt.takesTouch(o);
      if (!answers || (activeOnly && !o.activeInHierarchy())) return;
      const std::string who = rt.sceneName() + "/" + o.name();
      if (!o.collider) {
        if (failed_.insert(who).second) ADD_FAILURE() << who << " takes a touch but has no collider";
        return;
      }
      const PressArea area = rt.pressArea(o);
      checked.insert(who);
      constexpr float kSlack = 1e-3f;
      if (area.size.x < kMinPressSize - kSlack || area.size.y < kMinPressSize - kSlack) {
        if (failed_.insert(who).second)
          ADD_FAILURE() << who << ": press area " << area.size.x << " x " << area.size.y;
      }
      if (const std::optional<PressArea> pic = pictureOf(o)) {
        const Vec2 lo = area.center - area.size * 0.5f, hi = area.center + area.size * 0.5f;
        const Vec2 plo = pic->center - pic->size * 0.5f, phi = pic->center + pic->size * 0.5f;
        if ((plo.x < lo.x - kSlack || plo.y < lo.y - kSlack || phi.x > hi.x + kSlack || phi.y > hi.y + kSlack) &&
            failed_.insert(who).second)
          ADD_FAILURE() << who << ": the press area does not cover the picture (" << pic->size.x << " x "
                        << pic->size.y << " at " << pic->center.x << ", " << pic->center.y << ")";
      }
    });
  }
  std::set<std::string> checked;

 private:
  std::set<std::string> failed_;
};

class Walkthrough final : public InputDriver {
 public:
  explicit Walkthrough(PressAreas& areas) : areas_(areas) {}
  void beforeFrame(Runtime& rt, InputState& input) override { player_.beforeFrame(rt, input); }
  std::optional<int> afterFrame(Runtime& rt) override {
    areas_.check(rt, true);
    return player_.afterFrame(rt);
  }

 private:
  game::Autoplay player_;
  PressAreas& areas_;
};

class SceneAsLoaded final : public InputDriver {
 public:
  explicit SceneAsLoaded(PressAreas& areas) : areas_(areas) {}
  void beforeFrame(Runtime&, InputState&) override {}
  std::optional<int> afterFrame(Runtime& rt) override {
    areas_.check(rt, false);
    return 0;
  }

 private:
  PressAreas& areas_;
};

TEST(PressAreas, EveryButtonAndDraggableOfEverySceneTakesAPressAroundItsPicture) {
  PressAreas areas;
  const int scenes = static_cast<int>(SceneLoader::loadBuildList(RunnerOptions{}.assetsDir).size());
  for (int scene = 0; scene < scenes; ++scene) {
    game::resetProcessState();
    test::TempDir dir;
    RunnerOptions o;
    o.headless = true;
    o.scene = scene;
    o.untilTime = 1;
    o.trace = dir.path("trace.jsonl");
    SceneAsLoaded player(areas);
    EXPECT_EQ(runHeadless(o, test::gameClasses(), &player), 0) << "scene " << scene;
  }
  game::resetProcessState();
  test::TempDir dir;
  RunnerOptions o;
  o.headless = true;
  o.seed = 7;
  o.autoplay = true;
  o.untilTime = 600;
  o.trace = dir.path("trace.jsonl");
  Walkthrough player(areas);
  EXPECT_EQ(runHeadless(o, test::gameClasses(), &player), 0);
  // What the walkthrough meets: the stages' tools and parts, whose drag components come and go.
  for (const char* who : {"s2/t1", "s2/t2", "s2/t3", "s2/t4", "s3/t1", "s3/t2", "s3/t3", "s4/t1", "s4/t4", "s5/t2",
                          "s6/brush", "s5/button", "mainmenu/CloseBtns", "mainmenu/yes"})
    EXPECT_TRUE(areas.checked.count(who)) << who << " was never measured";
}

}  // namespace
}  // namespace lr
