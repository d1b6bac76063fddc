// Stage 2's controller through the headless runner: the four tool chains in their order, the
// buttons, the completion checks and the way out to stage 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "stages/s2/s2_walk.h"
#include "support/game_run.h"
#include "support/stage_run.h"

namespace lr::test {
namespace {

using nlohmann::json;

std::vector<std::string> s2Steps(const GameRun& run) {
  std::vector<std::string> out;
  for (const json& c : run.events("call"))
    if (c["class"] == "s2") out.push_back(c["method"].get<std::string>());
  return out;
}

std::vector<json> added(const GameRun& run, const std::string& object, const std::string& cls) {
  std::vector<json> out;
  for (const json& e : run.events("component"))
    if (e["op"] == "added" && e["object"] == object && e["class"] == cls) out.push_back(e);
  return out;
}

TEST(Stage2, TheFourChainsRunInOrderAndNextLeadsToStage3) {
  const GameRun run = playGame({"--scene", "2", "--until-time", "29.6"}, s2walk::wholeStage());
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const std::vector<std::string> expected = {
      "step1", "step01",  "b1p", "step2",                                                        // dusting
      "step3", "step02",  "b2p", "step4", "cleaner", "cl2",  "step4", "cleaner", "cl2",          // cleaning
      "step4", "cleaner", "cl2", "step4",                                                        //
      "step5", "step03",  "b3p", "step6", "dry",     "dry2", "dry",   "dry2",    "dry", "dry2",  // drying
      "step7", "step04",  "b4p", "step8",                                                        // rubbing
      "step9", "gonext"};
  EXPECT_EQ(s2Steps(run), expected);

  // Only a ready step enables a button, and only its own; every tap disables all four.
  std::vector<std::string> enabled;
  for (const json& b : run.events("button"))
    if (b["enabled"].get<bool>()) enabled.push_back(b["object"].get<std::string>());
  EXPECT_EQ(enabled, (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
  for (const char* tap : {"b1p", "b2p", "b3p", "b4p"}) {
    const double t = at(only(run.calls("s2", tap), tap));
    int off = 0;
    for (const json& b : run.events("button")) off += at(b) == t && !b["enabled"].get<bool>();
    EXPECT_EQ(off, 4) << tap;
  }
  for (const char* b : {"b1", "b2", "b3", "b4"}) EXPECT_EQ(added(run, b, "ScaleBtnEffect").size(), 1u) << b;

  // Each tool comes in to x 3.78 and leaves to x 23.78; a cleaning or drying step adds a
  // further ButtonEffect each time the tool goes home.
  for (const char* tool : {"t1", "t2", "t3", "t4"}) {
    const auto moves = tweens(run, "request", tool, "move");
    ASSERT_EQ(moves.size(), 2u) << tool;
    EXPECT_EQ(moves[0]["target"], json::parse("[3.78, -1.2, null]")) << tool;
    EXPECT_EQ(moves[1]["target"], json::parse("[23.78, -1.2, null]")) << tool;
  }
  EXPECT_EQ(added(run, "t1", "ButtonEffect").size(), 1u);
  EXPECT_EQ(added(run, "t2", "ButtonEffect").size(), 4u);
  EXPECT_EQ(added(run, "t3", "ButtonEffect").size(), 4u);
  EXPECT_EQ(added(run, "t4", "ButtonEffect").size(), 1u);

  const double step9 = at(only(run.calls("s2", "step9"), "step9"));
  EXPECT_DOUBLE_EQ(at(only(run.of("sound", "ends"), "ends")), step9);
  EXPECT_DOUBLE_EQ(at(only(run.of("particles", "end"), "end")), step9);
  EXPECT_EQ(only(tweens(run, "request", "next", "move"), "next")["target"], json::parse("[4.1, -2.14, null]"));
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{2, 9}));
  EXPECT_EQ(game::GameManager::Instance().sceneNumber, 3);
}

TEST(Stage2, ATapOnAButtonThatIsNotReadyDoesNothing) {
  // 0.5: b1 still sliding in; 1.5: b1 leaving after its tap; 1.6: b2 waiting off screen.
  const GameRun run =
      playGame({"--scene", "2", "--until-time", "2"}, "at 0.5 tap b1\nat 1.3 tap b1\nat 1.5 tap b1\nat 1.6 tap b2\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NEAR(at(only(run.calls("s2", "b1p"), "b1p")), 1.3, 1.5 * kFrame);
  EXPECT_TRUE(run.calls("s2", "b2p").empty());
  EXPECT_EQ(run.of("sound", "click").size(), 1u);
}

// Check C needs all three cleaning spots at an x scale of exactly 0: with "z3" already at 0
// the tool leaves after the other two; at a tiny scale the stage keeps waiting.
struct ZeroCase {
  double z3Scale;
  bool leaves;
};
class CheckC : public testing::TestWithParam<ZeroCase> {};

TEST_P(CheckC, NeedsAnExactZeroScale) {
  const std::string script =
      s2walk::dusting() + "at 5.6 tap b2\n" + s2walk::carry(6.9, "t2", "z1", 8.0) + s2walk::carry(8.7, "t2", "z2", 9.6);
  const double scale = GetParam().z3Scale;
  const GameRun run = playVariant(
      "s2.json", 2,
      [scale](json& s) {
        objectNamed(s, "z3")["scale"] = {scale, 1};
      },
      {"--until-time", "14"}, script);
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.calls("s2", "cl2").size(), 2u);
  const double lastClean = at(run.calls("s2", "cl2").back());
  const auto leave = tweens(run, "request", "t2", "move");
  if (GetParam().leaves) {
    ASSERT_EQ(leave.size(), 2u);
    EXPECT_NEAR(at(leave[1]) - lastClean, kFrame, 1e-3);
    EXPECT_EQ(run.calls("s2", "step5").size(), 1u);
  } else {
    EXPECT_EQ(leave.size(), 1u);  // only the way in
    EXPECT_TRUE(run.calls("s2", "step5").empty());
  }
  EXPECT_TRUE(run.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Z3, CheckC, testing::Values(ZeroCase{0, true}, ZeroCase{1e-6, false}),
                         [](const auto& p) { return p.param.leaves ? "Zero" : "Tiny"; });

// While cleaning is not complete the frame's checks end at check C. With the drying spots
// made scale 0 from the start, check D would succeed at once and fail on the missing drag
// component of "t3"; it is first made in the frame in which cleaning completes.
TEST(Stage2, DryingIsNotCheckedWhileCleaningGoesOn) {
  const GameRun run = playVariant(
      "s2.json", 2,
      [](json& s) {
        for (const char* spot : {"d11", "d22", "d33"}) objectNamed(s, spot)["scale"] = {0, 1};
      },
      {"--until-time", "13"}, s2walk::dusting() + s2walk::cleaning());
  ASSERT_EQ(run.exitCode, 0);
  const auto leave = tweens(run, "request", "t2", "move");
  ASSERT_EQ(leave.size(), 2u);
  const auto errors = run.events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["text"], "component not found: t3.s2_drag (in s2.update)");
  EXPECT_DOUBLE_EQ(at(errors[0]), at(leave[1]));
}

// The drying spots cannot be touched before step6: a dryer parked on "d11" from the start
// dries nothing through dusting and cleaning, until it is called in and the spots open.
TEST(Stage2, DryingSpotsCannotBeTouchedBeforeStep6) {
  const GameRun run = playVariant(
      "s2.json", 2, [](json& s) { objectNamed(s, "t3")["position"] = objectNamed(s, "d11")["position"]; },
      {"--until-time", "15.4"}, s2walk::dusting() + s2walk::cleaning() + "at 14.2 tap b3\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());
  EXPECT_EQ(run.calls("s2", "step6").size(), 1u);
  EXPECT_TRUE(run.calls("s2", "dry").empty());
}

// A missing "wat" ends the cleaning step at its first lookup: the spot keeps its collider and
// size, the tool stays draggable and springs back on release, the stage waits.
TEST(Stage2, MissingCleaningParticlesStopTheStepAndTheGameGoesOn) {
  const GameRun run = playVariant(
      "s2.json", 2, [](json& s) { removeObject(s, "wat"); }, {"--until-time", "9"},
      s2walk::dusting() + "at 5.6 tap b2\n" + s2walk::carry(6.9, "t2", "z1", 8.0) + "at 8.2 probe t2\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.calls("s2", "cleaner").size(), 1u);
  EXPECT_EQ(run.errors(), (std::vector<std::string>{"object not found: wat (in s2_col.onTriggerEnter)"}));
  EXPECT_TRUE(tweens(run, "request", "z1", "scale").empty());
  EXPECT_TRUE(run.calls("s2", "cl2").empty());
  const json t2 = only(run.of("probe", "t2"), "t2");
  EXPECT_NEAR(t2["position"][0].get<double>(), 3.78, 1e-4);
  EXPECT_NEAR(t2["position"][1].get<double>(), -1.2, 1e-4);
}

}  // namespace
}  // namespace lr::test
