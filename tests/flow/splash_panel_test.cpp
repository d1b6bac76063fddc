#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace lr::test {
namespace {

using game::GameManager;

// The splash opens build index 1 directly, 3 s after its scene starts, once.
TEST_F(FlowTest, SplashOpensSceneOneAfterThreeSeconds) {
  const GameRun run = playGame({"--assets", LR_TEST_DATA_DIR "/flow", "--scene", "0", "--until-time", "7"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{0, 1}));
  EXPECT_NEAR(run.events("scene")[1]["t"].get<double>(), 3.0 + 1.0 / 60, kFrame);
  EXPECT_EQ(GameManager::Instance().sceneNumber, 0);
  EXPECT_EQ(GameManager::Instance().currentaddnumber, 0);
  EXPECT_TRUE(run.events("ad").empty());
}

}  // namespace
}  // namespace lr::test
