// A part or tool that has a place to go and is let go elsewhere springs back as before, with
// a gentle "boing"; a tap on it (let go where it was) and a fitted part give none.
#include <gtest/gtest.h>

#include <string>

#include "support/game_run.h"

namespace lr::test {
namespace {

struct DropCase {
  const char* name;
  const char* scene;
  std::string script;  // ends with a probe of `object` after the release
  const char* object;
  double endX, endY;  // where it stands after the release
  size_t boings;
};

class Drop : public ::testing::TestWithParam<DropCase> {};

TEST_P(Drop, GoesBackToWhereItStartedWithABoingOnlyWhenItWasMovedAway) {
  const DropCase& c = GetParam();
  const GameRun run = playGame({"--scene", c.scene, "--until-time", "3", "--family-mode", "0"}, c.script);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());
  const auto boings = run.of("sound", "boing");
  ASSERT_EQ(boings.size(), c.boings);
  if (c.boings) {
    EXPECT_EQ(boings[0]["op"], "play");
    EXPECT_DOUBLE_EQ(boings[0]["t"].get<double>(), 1.6);  // the release frame
  }
  const nlohmann::json probe = run.of("probe", c.object).at(0);
  EXPECT_NEAR(probe["position"][0].get<double>(), c.endX, 1e-4);
  EXPECT_NEAR(probe["position"][1].get<double>(), c.endY, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, Drop,
    ::testing::Values(
        DropCase{"s4_part_dropped_short_of_its_slot", "4",
                 "at 1.2 press t1\nat 1.3 move -1 0.5\nat 1.6 release\nat 1.7 probe t1\n", "t1", -3.28, -1.6, 1},
        DropCase{"s4_part_tapped", "4", "at 1.2 press t1\nat 1.6 release\nat 1.7 probe t1\n", "t1", -3.28, -1.6, 0},
        DropCase{"s4_part_fitted", "4", "at 1.2 press t1\nat 1.3 move 0 1.5\nat 1.6 release\nat 1.7 probe t1\n", "t1",
                 0, 1.5, 0},
        DropCase{"s3_tool_dropped_outside_its_window", "3",
                 "at 1.2 press t1\nat 1.3 move 0 -1\nat 1.6 release\nat 1.7 probe t1\n", "t1", -2.86, -2.01, 1},
        DropCase{"s5_part_dropped_short_of_its_slot", "5",
                 "at 1.2 press t1\nat 1.3 move 0 -1.5\nat 1.6 release\nat 1.7 probe t1\n", "t1", -3.72, -0.51, 1}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lr::test
