// Stage 3: the two tools' windows and work, the part's slot, and the way to stage 4.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "flow/game_manager.h"
#include "support/game_run.h"
#include "support/stage_run.h"

namespace lr::test {
namespace {

using nlohmann::json;

// The shortest sensible play: each object is taken as soon as it has arrived and dragged
// straight into its place (tool 1 at 1.02 s, tool 2 at 6.32 s, the part at 11.62 s).
const std::string kTool1 = "at 1.2 press t1\nat 1.3 move 3.0 0.8\nat 1.4 release\n";
const std::string kTool2 = "at 6.5 press t2\nat 6.6 move -1.0 0.8\nat 6.7 release\n";
const std::string kPart = "at 11.8 press t3\nat 11.9 move 1.6 -0.55\nat 12.0 release\n";


// The repair shows: the dust under the blower's working spot clears while the blower works,
// and only then.
TEST(Stage3, TheDustClearsWhileTheBlowerWorks) {
  const GameRun run = playGame({"--scene", "3", "--until-time", "13"},
                               kTool1 + kTool2 + "at 6.4 probe dust\nat 8.2 probe dust\nat 12.5 probe dust\n");
  ASSERT_EQ(run.exitCode, 0);
  const auto dust = run.of("probe", "dust");
  ASSERT_EQ(dust.size(), 3u);
  EXPECT_EQ(dust[0]["alpha"], 1) << "tool 1's work leaves it";
  EXPECT_GT(dust[1]["alpha"].get<double>(), 0.1) << "half-way through the blowing";
  EXPECT_LT(dust[1]["alpha"].get<double>(), 0.9);
  EXPECT_EQ(dust[2]["alpha"], 0);
}

TEST(Stage3, BothToolsAndThePartLeadToStage4) {
  const GameRun run = playGame({"--scene", "3", "--until-time", "16"}, kTool1 + kTool2 + kPart + "at 15.5 tap next\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const auto steps = stepsOf(run, "s3");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"step2", "tween"}, {"wm1", "direct"},  {"wm2", "invoke"},  {"step3", "tween"},
      {"step4", "tween"}, {"wwm1", "direct"}, {"wwm2", "invoke"}, {"step5", "tween"},
      {"step6", "tween"}, {"step7", "direct"}, {"gonext", "tap"}};
  EXPECT_EQ(steps, expected);

  // The moves and the scale of the stage's table, in order (the effects' rotations aside).
  std::vector<json> requests;
  for (const json& e : stageEvents(run, "tween"))
    if (e["op"] == "request" && e["kind"] != "rotate") requests.push_back({e["object"], e["kind"], e["target"]});
  const std::vector<json> table = {
      {"t1", "move", {-2.86, -2.01, nullptr}}, {"t1", "move", {23.78, -1.2, nullptr}},
      {"t2", "move", {-2.86, -2.01, nullptr}}, {"t2", "move", {23.78, -1.2, nullptr}},
      {"t3", "move", {-2.86, -2.01, nullptr}}, {"next", "move", {4.1, -2.14, nullptr}},
      {"next", "scale", {1.4, 1.2, nullptr}}};
  EXPECT_EQ(requests, table);

  for (const char* obj : {"t1", "t2", "t3"}) {
    ASSERT_EQ(run.of("component", obj).size(), 3u) << obj;  // drag and effect added, drag removed
    EXPECT_EQ(run.of("component", obj)[1]["class"], "ButtonEffect");
  }
  EXPECT_EQ(run.of("sound", "task").size(), 1u);
  EXPECT_EQ(run.of("sound", "ends").size(), 1u);
  EXPECT_EQ(run.of("particles", "end").size(), 1u);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{3, 9}));
  EXPECT_EQ(game::GameManager::Instance().sceneNumber, 4);
}

struct Tool {
  std::string tool, hint, spinner, snapped, worked;
  float spotX, spotY;
  double extraPress;  // a press on the working tool during its 3 s
};

// Each tool works 3 s; its spinner turns from then on, also after it is hidden; a press on
// the working tool drags nothing.
TEST(Stage3, EachToolWorksThreeSecondsAndItsSpinnerKeepsTurning) {
  const std::vector<Tool> tools = {{"t1", "w1", "ww1", "wm1", "wm2", 2.94f, 0.74f, 2.5},
                                   {"t2", "w2", "ww2", "wwm1", "wwm2", -1.3f, 0.75f, 7.8}};
  std::string script = kTool1 + kTool2;
  for (const Tool& t : tools) {
    const std::string at = std::to_string(t.extraPress);
    script += "at " + at + " press " + t.tool + "\nat " + at + " probe " + t.hint + "\n";
    script += "at " + std::to_string(t.extraPress + 0.1) + " move 0 -1\n";
    script += "at " + std::to_string(t.extraPress + 0.2) + " release\n";
    script += "at " + std::to_string(t.extraPress + 0.3) + " probe " + t.tool + "\n";
    for (double dt : {4.0, 4.2}) script += "at " + std::to_string(t.extraPress + dt) + " probe " + t.spinner + "\n";
  }
  const GameRun run = playGame({"--scene", "3", "--until-time", "13"}, script);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  for (const Tool& t : tools) {
    SCOPED_TRACE(t.tool);
    ASSERT_EQ(run.calls("s3", t.snapped).size(), 1u);
    ASSERT_EQ(run.calls("s3", t.worked).size(), 1u);
    const double start = at(run.calls("s3", t.snapped)[0]), end = at(run.calls("s3", t.worked)[0]);
    EXPECT_NEAR(end - start, 3.0, kFrame + 1e-3);

    const std::vector<json> work = between(run, "sound", "wp", start, end);
    ASSERT_EQ(work.size(), 2u);
    EXPECT_EQ(work[0]["op"], "play");
    EXPECT_EQ(at(work[0]), start);
    EXPECT_EQ(work[1]["op"], "stop");
    EXPECT_EQ(at(work[1]), end);

    ASSERT_EQ(run.of("component", t.spinner).size(), 1u);
    EXPECT_EQ(run.of("component", t.spinner)[0]["class"], "LoopRotate");

    // The hints stay shown through the work (the extra press does not touch them either).
    EXPECT_TRUE(between(run, "tint", t.hint, start + 1e-6, end - 1e-6).empty());
    EXPECT_EQ(run.of("probe", t.hint)[0]["alpha"], 1);
    const std::vector<json> hidden = between(run, "tint", t.spinner, end, end);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]["color"], json({1, 1, 1, 0}));

    expectAt(run.of("probe", t.tool)[0], t.spotX, t.spotY);
    const std::vector<json> spin = run.of("probe", t.spinner);
    ASSERT_EQ(spin.size(), 2u);
    EXPECT_EQ(spin[0]["alpha"], 0);
    EXPECT_NE(spin[0]["rotation"], spin[1]["rotation"]);
  }
}

// Let go outside the window: the hints hide again, the tool springs back to where it arrived,
// and a second try still works.
TEST(Stage3, ADropOutsideTheWindowSpringsBackAndHidesTheHints) {
  const GameRun run = playGame({"--scene", "3", "--until-time", "2.5"},
                               "at 1.2 press t1\nat 1.3 move 3.3 0.8\nat 1.4 move 3.26 1.0\n"
                               "at 1.45 probe w1\nat 1.45 probe ww1\nat 1.5 release\n"
                               "at 1.55 probe t1\nat 1.55 probe w1\nat 1.55 probe ww1\n"
                               "at 2.0 press t1\nat 2.1 move 3.0 0.8\n");
  ASSERT_EQ(run.exitCode, 0);
  for (const char* hint : {"w1", "ww1"}) {
    SCOPED_TRACE(hint);
    const std::vector<json> tints = between(run, "tint", hint, 0, 1.9);
    ASSERT_EQ(tints.size(), 2u);
    EXPECT_EQ(tints[0]["color"], json({1, 1, 1, 1}));
    EXPECT_NEAR(at(tints[0]), 1.2, 1e-6);
    EXPECT_EQ(tints[1]["color"], json({1, 1, 1, 0}));
    EXPECT_NEAR(at(tints[1]), 1.5, 1e-6);
    EXPECT_EQ(run.of("probe", hint)[0]["alpha"], 1);
    EXPECT_EQ(run.of("probe", hint)[1]["alpha"], 0);
  }
  expectAt(run.of("probe", "t1")[0], -2.86f, -2.01f);
  ASSERT_EQ(run.calls("s3", "wm1").size(), 1u);
  EXPECT_NEAR(at(run.calls("s3", "wm1")[0]), 2.1, 1e-6);
}

// The snap happens while the pointer is down; the release of that press reaches nothing: the
// tool stays on its spot, still tilted as its rocking was frozen by the press.
TEST(Stage3, AfterASnapTheReleaseLeavesTheToolOnItsSpot) {
  const GameRun run = playGame({"--scene", "3", "--until-time", "3"},
                               "at 1.2 press t1\nat 1.3 move 3.0 0.8\nat 1.3 probe t1\nat 1.4 release\n"
                               "at 1.5 probe t1\nat 2.5 probe t1\n");
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<json> probes = run.of("probe", "t1");
  ASSERT_EQ(probes.size(), 3u);
  for (const json& p : probes) {
    expectAt(p, 2.94f, 0.74f);
    EXPECT_EQ(p["rotation"], probes[0]["rotation"]);
  }
  EXPECT_NE(probes[0]["rotation"], 0);
  EXPECT_TRUE(between(run, "tint", "w1", 1.25, 3).empty());
  EXPECT_TRUE(between(run, "tint", "ww1", 1.25, 3).empty());
}

TEST(Stage3, ThePartShowsItsSlotFaintlyWhileHeldAndVanishesIntoIt) {
  const GameRun run = playGame({"--scene", "3", "--until-time", "13"},
                               kTool1 + kTool2 + "at 11.65 press t3\nat 11.7 move 0 -1.5\nat 11.75 release\n" + kPart +
                                   "at 12.5 probe t3\n");
  ASSERT_EQ(run.exitCode, 0);
  std::vector<json> slot;
  for (const json& e : run.of("tint", "t3a")) slot.push_back(e["color"][3]);
  EXPECT_EQ(slot, (std::vector<json>{0.3, 0, 0.3, 1}));  // held, let go, held, fitted
  const json part = run.of("probe", "t3")[0];
  EXPECT_EQ(part["alpha"], 0);
  expectAt(part, 1.6f, -0.55f);
  ASSERT_EQ(run.of("particles", "star").size(), 1u);
  ASSERT_EQ(run.calls("s3", "step7").size(), 1u);
  EXPECT_NEAR(at(run.calls("s3", "step7")[0]), 11.9, 1e-6);
}

}  // namespace
}  // namespace lr::test
