// Stage 1 through the headless runner: the lamp's endless swing, the one tap on the laptop and
// the timed chain clip -> spark -> burst -> "next", and the way out to stage 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "support/game_run.h"
#include "support/stage_run.h"

namespace lr::test {
namespace {

using nlohmann::json;

constexpr double kClip = 0.5;  // the laptop's clip in s1.json: 5 frames at 10 fps

// Angles as the runtime reports them (0..360) back into -180..180.
double signedAngle(double deg) { return deg > 180 ? deg - 360 : deg; }

TEST(Stage1, OneTapRunsClipSparkBurstAndNextOnTime) {
  const GameRun run = playGame({"--scene", "1", "--until-time", "10"},
                               "at 1 tap laptop\nat 3 probe spark\nat 5.5 probe spark\nat 9.8 probe ss\n"
                               "at 9.8 probe next\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const double tap = at(only(run.calls("s1", "b1p"), "b1p"));
  const double stop = at(only(run.calls("s1", "stop"), "stop"));
  const double step1 = at(only(run.calls("s1", "step1"), "step1"));
  const double movenext = at(only(run.calls("s1", "movenext"), "movenext"));
  const double arrived = at(only(tweens(run, "complete", "next", "move"), "next arrives"));
  EXPECT_NEAR(stop - tap, kClip, 1.5 * kFrame);
  EXPECT_NEAR(step1 - stop, 3, 1.5 * kFrame);
  EXPECT_NEAR(movenext - step1, 1, 1.5 * kFrame);
  EXPECT_NEAR(arrived - movenext, 1 + 2.1, 1.5 * kFrame);
  EXPECT_NEAR(arrived - tap, kClip + 3 + 1 + 1 + 2.1, 4 * kFrame);

  // The spark runs along "go" while "sps" plays, exactly from the clip's end to its arrival.
  const json run1 = only(tweens(run, "request", "spark", "move"), "spark request");
  EXPECT_EQ(run1["path"], "go");
  EXPECT_DOUBLE_EQ(at(run1), stop);
  const auto sps = run.of("sound", "sps");
  ASSERT_EQ(sps.size(), 2u);
  EXPECT_EQ(sps[0]["op"], "play");
  EXPECT_DOUBLE_EQ(at(sps[0]), stop);
  EXPECT_EQ(sps[1]["op"], "stop");
  EXPECT_DOUBLE_EQ(at(sps[1]), step1);

  // The burst: particles, the spark gone, "ss" grown to full size.
  EXPECT_DOUBLE_EQ(at(only(run.of("particles", "sk"), "sk")), step1);
  const auto probes = run.of("probe", "spark");
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_FALSE(probes[0].value("missing", false));
  EXPECT_TRUE(probes[1].value("missing", false));
  EXPECT_DOUBLE_EQ(at(only(tweens(run, "request", "ss", "scale"), "ss grows")), step1);
  const json ss = only(run.of("probe", "ss"), "ss probe");
  EXPECT_FLOAT_EQ(ss["scale"][0].get<float>(), 1);
  EXPECT_FLOAT_EQ(ss["scale"][1].get<float>(), 1);

  // The stage end: the laptop goes dead, then the stage-complete sequence.
  const json dead = only(run.of("button", "laptop"), "laptop button");
  EXPECT_FALSE(dead["enabled"].get<bool>());
  EXPECT_DOUBLE_EQ(at(dead), movenext);
  EXPECT_DOUBLE_EQ(at(only(run.of("sound", "ends"), "ends")), movenext);
  EXPECT_DOUBLE_EQ(at(only(run.of("particles", "end"), "end")), movenext);
  const json move = only(tweens(run, "request", "next", "move"), "next move");
  EXPECT_DOUBLE_EQ(at(move), movenext);
  EXPECT_EQ(move["target"], json::parse("[4.1, -2.14, null]"));
  EXPECT_DOUBLE_EQ(at(only(tweens(run, "start", "next", "scale"), "next pulse")), movenext);
  EXPECT_NEAR(at(only(tweens(run, "start", "next", "move"), "next slides")) - movenext, 1, 1.5 * kFrame);
  const json next = only(run.of("probe", "next"), "next probe");
  EXPECT_FLOAT_EQ(next["position"][0].get<float>(), 4.1f);
  EXPECT_FLOAT_EQ(next["position"][1].get<float>(), -2.14f);
}

TEST(Stage1, MarkerHidesAtTheTapBeforeTheClipPlays) {
  const GameRun run = playGame({"--scene", "1", "--until-time", "2"}, "at 1 tap laptop\n");
  const json tap = only(run.calls("s1", "b1p"), "b1p");
  const json hide = only(run.of("tint", "i"), "marker tint");
  const json clip = only(run.of("animation", "laptop"), "clip");
  EXPECT_EQ(hide["color"], json::parse("[1, 1, 1, 0]"));
  EXPECT_DOUBLE_EQ(at(hide), at(tap));
  EXPECT_DOUBLE_EQ(at(clip), at(tap));
  EXPECT_LT(indexOf(run, hide), indexOf(run, clip));
  EXPECT_DOUBLE_EQ(at(only(run.of("sound", "click"), "click")), at(tap));
}

// The seed changes the angles drawn, never the rules: each target within -45..48.15, each
// swing 1 s, and before a tap nothing else happens.
class LampSwing : public testing::TestWithParam<int> {};

TEST_P(LampSwing, StaysInItsRangeAndTakesOneSecondPerSwing) {
  std::string script;
  for (int k = 2; k < 120; ++k) script += "at " + std::to_string(k / 10.0) + " probe lamp\n";
  const GameRun run = playGame({"--scene", "1", "--until-time", "12", "--seed", std::to_string(GetParam())}, script);
  ASSERT_EQ(run.exitCode, 0);

  const auto requests = tweens(run, "request", "lamp", "rotate");
  ASSERT_GE(requests.size(), 11u);
  std::vector<double> targets;
  for (const json& r : requests) {
    const double z = r["target"][2].get<double>();
    EXPECT_GE(z, -45.0);
    EXPECT_LE(z, 48.15 + 1e-4);
    targets.push_back(z);
  }
  EXPECT_GT(std::count_if(targets.begin(), targets.end(), [&](double z) { return z != targets[0]; }), 0);

  const auto starts = tweens(run, "start", "lamp", "rotate");
  EXPECT_NEAR(at(starts.front()), 0.1, 1.5 * kFrame);
  // Start to start is one second, give or take the frame in which a request first moves
  // (a chained swing is requested inside the tween walk and first moves in the next frame).
  for (size_t k = 1; k < starts.size(); ++k) {
    EXPECT_GE(at(starts[k]) - at(starts[k - 1]), 1 - 1.5 * kFrame) << "swing " << k;
    EXPECT_LE(at(starts[k]) - at(starts[k - 1]), 1 + 1.5 * kFrame) << "swing " << k;
  }
  for (const json& p : run.of("probe", "lamp")) {
    const double angle = signedAngle(p["rotation"].get<double>());
    EXPECT_GE(angle, -45 - 1e-3) << "at " << at(p);
    EXPECT_LE(angle, 48.15 + 1e-3) << "at " << at(p);
  }

  // Waiting for the tap: only the lamp moves, nothing sounds.
  for (const json& c : run.events("call")) EXPECT_EQ(c["method"], "moverdand");
  for (const json& t : run.events("tween")) EXPECT_EQ(t["object"], "lamp");
  EXPECT_TRUE(run.events("sound").empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, LampSwing, testing::Values(1, 7, 2024));

TEST(Stage1, AfterTheEndTheLaptopIsDeadAndNextLeadsToStage2) {
  const GameRun run =
      playGame({"--scene", "1", "--until-time", "10"}, "at 1 tap laptop\nat 9 tap laptop\nat 9.4 tap next\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.calls("s1", "b1p").size(), 1u);
  EXPECT_EQ(run.of("animation", "laptop").size(), 1u);
  const json go = only(run.calls("s1", "gonext"), "gonext");
  EXPECT_EQ(run.of("sound", "click").size(), 2u);
  EXPECT_DOUBLE_EQ(at(run.of("sound", "click").back()), at(go));
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{1, 9}));
  EXPECT_EQ(game::GameManager::Instance().sceneNumber, 2);
  EXPECT_TRUE(run.errors().empty());
}

// The repair shows: what grows when the spark has burst is the laptop's happy face, over the
// cracked, crying screen; before that it has no size at all.
TEST(Stage1, TheStageEndsOnTheLaptopsHappyFace) {
  const GameRun run = playGame({"--scene", "1", "--until-time", "9"},
                               "at 0.5 probe ss\nat 1 tap laptop\nat 8.5 probe ss\nat 8.5 probe laptop_screen\n");
  ASSERT_EQ(run.exitCode, 0);
  const auto ss = run.of("probe", "ss");
  ASSERT_EQ(ss.size(), 2u);
  EXPECT_EQ(ss[0]["scale"][0], 0);
  EXPECT_EQ(ss[1]["sprite"], "happy_screen");
  EXPECT_FLOAT_EQ(ss[1]["scale"][0].get<float>(), 1);
  EXPECT_EQ(ss[1]["position"], only(run.of("probe", "laptop_screen"), "screen")["position"]);
  EXPECT_TRUE(run.errors().empty());
}

// Later taps until the stage ends do nothing: no second click or clip, no second spark run,
// and the spark is not destroyed under a run still going.
TEST(Stage1, OnlyTheFirstTapOnTheLaptopCounts) {
  const GameRun run = playGame({"--scene", "1", "--until-time", "9.5"},
                               "at 1 tap laptop\nat 1.2 tap laptop\nat 2.5 tap laptop\nat 4 tap laptop\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.calls("s1", "b1p").size(), 4u);  // the button stays enabled: the taps arrive
  EXPECT_EQ(run.of("sound", "click").size(), 1u);
  EXPECT_EQ(run.of("animation", "laptop").size(), 1u);
  EXPECT_EQ(run.calls("s1", "stop").size(), 1u);
  EXPECT_EQ(tweens(run, "request", "spark", "move").size(), 1u);
  EXPECT_EQ(run.calls("s1", "step1").size(), 1u);
  EXPECT_EQ(run.calls("s1", "movenext").size(), 1u);
  EXPECT_NEAR(at(run.calls("s1", "movenext")[0]) - at(run.calls("s1", "b1p")[0]), kClip + 3 + 1, 3 * kFrame);
  EXPECT_TRUE(run.errors().empty());
}

// A missing "sk" ends step1 at its lookup: the sound has stopped, but the spark stays, "ss"
// does not grow and the stage never ends; the lamp keeps swinging.
TEST(Stage1, MissingBurstStopsStep1AndTheGameGoesOn) {
  const GameRun run = playVariant(
      "s1.json", 1, [](json& s) { removeObject(s, "sk"); }, {"--until-time", "9"},
      "at 1 tap laptop\nat 8 probe spark\n");
  ASSERT_EQ(run.exitCode, 0);
  const double step1 = at(only(run.calls("s1", "step1"), "step1"));
  EXPECT_EQ(run.errors(), (std::vector<std::string>{"object not found: sk (in s1.step1)"}));
  EXPECT_EQ(run.of("sound", "sps").back()["op"], "stop");
  EXPECT_FALSE(only(run.of("probe", "spark"), "spark probe").value("missing", false));
  EXPECT_TRUE(tweens(run, "request", "ss", "scale").empty());
  EXPECT_TRUE(run.calls("s1", "movenext").empty());
  const auto swings = run.calls("s1", "moverdand");
  EXPECT_GT(at(swings.back()), step1 + 2);
}

}  // namespace
}  // namespace lr::test
