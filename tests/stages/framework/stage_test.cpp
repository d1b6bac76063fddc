// What every stage shares, called on stage 7's own scene: the stage-complete sequence, the
// transition towards the next scene, and direct calls of a controller found by its name.
#include <gtest/gtest.h>

#include <string>

#include "flow/game_manager.h"
#include "platform/core/lookup_error.h"
#include "stages/framework/stage.h"
#include "stages/s7/s7.h"
#include "support/stage_scene.h"

namespace lr::test {
namespace {

using nlohmann::json;

class StageFramework : public StageScene {
 protected:
  void SetUp() override {
    load("s7");
    runUntil(0.5);
    // Drops the events of loading and of the first half second, so the counts below cover only
    // what a test itself sets off.
    trace.clear();
  }

  game::s7& controller() { return obj("s7").component<game::s7>(); }

  // Each comparison adds 0 or 1, so a "stop" event of the same object is not counted.
  size_t plays(const std::string& kind, const std::string& object) const {
    size_t n = 0;
    for (const json& e : events(kind)) n += e["object"] == object && e["op"] == "play";
    return n;
  }
};

TEST_F(StageFramework, TheCompleteSequenceSoundsBurstsAndBringsNextAfterASecond) {
  GameObject& next = obj("next");
  // A copy, not a reference: it must keep the starting place while the object moves.
  const Vec3 from = next.position();
  game::StageCompleteSequence(controller(), 1.5f, -2.0f);
  EXPECT_EQ(plays("sound", "ends"), 1u);
  EXPECT_EQ(plays("particles", "end"), 1u);
  // runUntil takes absolute scene time, and the fixture has already used half a second, so the
  // waits count from here.
  const double t0 = rt->time();
  runUntil(t0 + 0.9);
  EXPECT_EQ(next.position(), from);  // the slide waits a second
  // One second of waiting and 2.1 of sliding end at 3.1, which leaves 0.1 to spare.
  runUntil(t0 + 3.2);
  EXPECT_NEAR(next.position().x, 1.5f, 1e-4);
  EXPECT_NEAR(next.position().y, -2.0f, 1e-4);
  EXPECT_NE(next.localScale(), (Vec3{1, 1, 1}));  // still pulsing
}

TEST_F(StageFramework, GoingOnClicksAndWritesTheSceneToComeIntoTheGameManager) {
  // The game manager outlives this test, so its scene number is put back at the end; the checks
  // between are EXPECTs, which let a failure still reach that line.
  const int before = game::GameManager::Instance().sceneNumber;
  game::goToScene(controller(), 8);
  EXPECT_EQ(plays("sound", "click"), 1u);
  EXPECT_EQ(game::GameManager::Instance().sceneNumber, 8);
  game::GameManager::Instance().sceneNumber = before;
}

TEST_F(StageFramework, ADirectCallIsTracedAndAMissingControllerIsALookupError) {
  game::callController(controller(), "s7", &game::s7::step1, "step1");
  const auto calls = events("call");
  // Stops here on a wrong count, since indexing an empty list below would be undefined.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["class"], "s7");
  EXPECT_EQ(calls[0]["method"], "step1");
  EXPECT_THROW(game::callController(controller(), "nobody", &game::s7::step1, "step1"), LookupError);
}

}  // namespace
}  // namespace lr::test
