// The idle hint and the touch answers as the scene files place them, played through the
// headless runner: what the hand shows in a stage, and what a touch on nothing gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"

namespace lr::test {
namespace {

using nlohmann::json;

// (time, "from>to") of every hint line of a run.
std::vector<std::pair<double, std::string>> hints(const GameRun& run) {
  std::vector<std::pair<double, std::string>> out;
  for (const json& e : run.events("hint"))
    out.emplace_back(e["t"].get<double>(),
                     e["from"].get<std::string>() + (e.contains("to") ? ">" + e["to"].get<std::string>() : ""));
  return out;
}

void expectHints(const GameRun& run, const std::vector<std::pair<double, std::string>>& expected) {
  const auto got = hints(run);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, expected[i].first, 0.01) << i;
    EXPECT_EQ(got[i].second, expected[i].second) << i;
  }
}

TEST(IdleHintInGame, Stage4ShowsTheNextPartToItsSlotEverySixSecondsWithoutATouch) {
  // The first part waits from 1.02 s; nobody touches it for 13 s. Then it is fitted, and the
  // second part is the one shown, 6 s after that touch.
  const GameRun run = playGame({"--scene", "4", "--until-time", "22", "--family-mode", "0"},
                               "at 6.5 probe hint_hand\n"
                               "at 13 press t1\nat 13.1 move 0 1.5\nat 13.2 release\nat 13.21 probe hint_hand\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());
  // Counted from the last frame with the finger down (13.18 s).
  const std::vector<std::pair<double, std::string>> expected = {{6, "t1>t1a"}, {12, "t1>t1a"}, {19.18, "t2>t2a"}};
  expectHints(run, expected);
  const auto probes = run.of("probe", "hint_hand");
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_GT(probes[0]["alpha"].get<double>(), 0.5) << "the hand shows";
  EXPECT_EQ(probes[1]["alpha"].get<double>(), 0) << "and is gone after the touch";
  // The hand never takes a press: the press at 13 s reached the part under it.
  EXPECT_EQ(run.calls("s4", "move").size(), 1u);
}

TEST(IdleHintInGame, Stage7ShowsTheButtonThenNextOnceTheStageIsDone) {
  const GameRun run = playGame({"--scene", "7", "--until-time", "19", "--family-mode", "0"},
                               "at 7 tap button\nat 9.5 tap button\nat 12 tap button\n");
  ASSERT_EQ(run.exitCode, 0);
  expectHints(run, {{6, "button"}, {18, "next"}});
}

// In a stage and on the menu: a press on scenery or on empty screen gives the soft sound and
// the sparkle where the finger is; a press on something that answers gives neither.
TEST(TouchAnswerInGame, APressOnNothingGivesTheSoftSoundAndASparkleAtTheFinger) {
  struct Case {
    const char* scene;
    std::string script;
    size_t misses;
  };
  const std::string tapThere = "at 2 press 4.5 -2.8\nat 2.1 release\nat 2.2 probe touch_sparkle\n";
  for (const Case& c : {Case{"4", tapThere + "at 3 tap t1\n", 1},
                        Case{"0", tapThere, 1}}) {
    const GameRun run = playGame({"--scene", c.scene, "--until-time", "2.5", "--family-mode", "0"}, c.script);
    ASSERT_EQ(run.exitCode, 0) << c.scene;
    const auto sounds = run.of("sound", "tap_soft");
    const auto sparkles = run.of("particles", "touch_sparkle");
    ASSERT_EQ(sounds.size(), c.misses) << "scene " << c.scene;
    ASSERT_EQ(sparkles.size(), c.misses) << "scene " << c.scene;
    EXPECT_EQ(sounds[0]["op"], "play");
    EXPECT_DOUBLE_EQ(sounds[0]["t"].get<double>(), 2.0);
    EXPECT_EQ(sparkles[0]["t"], sounds[0]["t"]);
    const json probe = run.of("probe", "touch_sparkle").at(0);
    EXPECT_NEAR(probe["position"][0].get<double>(), 4.5, 0.02);
    EXPECT_NEAR(probe["position"][1].get<double>(), -2.8, 0.02);
  }
}

}  // namespace
}  // namespace lr::test
