// Stage 4: three parts into their slots one at a time, then the tool along the path "yes".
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

// Each object is taken as soon as it has arrived (1.02, 2.3, 3.6 and 4.9 s) and dragged
// straight into its place.
const std::string kParts =
    "at 1.2 press t1\nat 1.3 move 0 1.5\nat 1.4 release\n"
    "at 2.5 press t2\nat 2.6 move 1.5 1.5\nat 2.7 release\n"
    "at 3.8 press t3\nat 3.9 move 3.0 1.5\nat 4.0 release\n";
const std::string kTool = "at 5.1 press t4\nat 5.2 move 1.0 -1.3\nat 5.3 release\n";
// How far the tool gets along the path "yes" in one frame, with room to spare.
constexpr double kPathFrame = 0.06;


TEST(Stage4, ThreePartsThenTheToolLeadToStage5) {
  const GameRun run = playGame({"--scene", "4", "--until-time", "15"}, kParts + kTool + "at 14.5 tap next\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const auto steps = stepsOf(run, "s4");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"add", "tween"},   {"move", "direct"},  {"add", "tween"},   {"move", "direct"},
      {"add", "tween"},   {"move", "direct"},  {"step1", "tween"}, {"step2", "direct"},
      {"step3", "tween"}, {"step4", "tween"}, {"gonext", "tap"}};
  EXPECT_EQ(steps, expected);

  // The moves of the table in order; the effects' pulses aside.
  std::vector<json> requests;
  for (const json& e : stageEvents(run, "tween"))
    if (e["op"] == "request" && (e["kind"] == "move" || e["object"] == "next"))
      requests.push_back({e["object"], e["kind"], e.value("target", json()), e.value("path", json())});
  const std::vector<json> table = {
      {"t1", "move", {-3.28, -1.6, nullptr}, nullptr},  {"t2", "move", {-3.28, -1.6, nullptr}, nullptr},
      {"t3", "move", {-3.28, -1.6, nullptr}, nullptr},  {"t4", "move", {-3.28, -1.6, nullptr}, nullptr},
      {"t4", "move", nullptr, "yes"},                   {"t4", "move", {-13.28, -1.6, nullptr}, nullptr},
      {"next", "move", {4.1, -2.14, nullptr}, nullptr}, {"next", "scale", {1.4, 1.2, nullptr}, nullptr}};
  EXPECT_EQ(requests, table);

  // `i` counts the objects: "t" + i slides in only once the part before it has been fitted.
  const std::vector<json> fitted = run.calls("s4", "move");
  ASSERT_EQ(fitted.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const std::string next = "t" + std::to_string(k + 2);
    EXPECT_EQ(at(run.of("tween", next)[0]), at(fitted[static_cast<size_t>(k)])) << next;
    EXPECT_EQ(run.of("tint", "t" + std::to_string(k + 1) + "a").back()["color"], json({1, 1, 1, 1}));
  }
  for (const char* obj : {"t1", "t2", "t3", "t4"}) EXPECT_EQ(run.of("component", obj)[0]["class"], "ScaleBtnEffect");
  EXPECT_EQ(run.of("particles", "star").size(), 3u);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{4, 9}));
  EXPECT_EQ(game::GameManager::Instance().sceneNumber, 5);
}

// The tool jumps to its working spot while the pointer is down, follows "yes" for 5 s with
// "wp" playing, keeps the pulse scale frozen by the press, and leaves.
TEST(Stage4, TheToolWorksAlongThePathWithItsSound) {
  const GameRun run = playGame({"--scene", "4", "--until-time", "11.5"},
                               kParts + "at 5.1 press t4\nat 5.2 move 1.0 -1.3\nat 5.2 probe t4\nat 5.3 release\n"
                                        "at 5.35 probe t4\nat 7 probe t4\nat 9 probe t4\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());
  ASSERT_EQ(run.calls("s4", "step2").size(), 1u);
  ASSERT_EQ(run.calls("s4", "step3").size(), 1u);
  ASSERT_EQ(run.calls("s4", "step4").size(), 1u);
  const double work = at(run.calls("s4", "step2")[0]), done = at(run.calls("s4", "step3")[0]);
  EXPECT_NEAR(work, 5.2, 1e-6);
  EXPECT_NEAR(done - work, 5.0, kFrame + 1e-3);
  EXPECT_NEAR(at(run.calls("s4", "step4")[0]) - done, 1.0, kFrame + 1e-3);

  const std::vector<json> wp = run.of("sound", "wp");
  ASSERT_EQ(wp.size(), 2u);
  EXPECT_EQ(wp[0]["op"], "play");
  EXPECT_EQ(at(wp[0]), work);
  EXPECT_EQ(wp[1]["op"], "stop");
  EXPECT_EQ(at(wp[1]), done);

  const std::vector<json> probes = run.of("probe", "t4");
  ASSERT_EQ(probes.size(), 4u);
  // Snapped in the drag frame to its spot outside its own window, the path's first point, and
  // one frame along the path already.
  EXPECT_NEAR(probes[0]["position"][0].get<double>(), -3.01, kPathFrame);
  EXPECT_NEAR(probes[0]["position"][1].get<double>(), -0.32, kPathFrame);
  for (const json& p : probes) EXPECT_EQ(p["scale"], probes[0]["scale"]);
  EXPECT_NE(probes[0]["scale"][0], 1);
  EXPECT_NE(probes[2]["position"], probes[3]["position"]);

  // "i" shows while the tool is held and is hidden by the snap; the release sets nothing.
  std::vector<std::pair<double, json>> hint;
  for (const json& e : run.of("tint", "i")) hint.emplace_back(at(e), e["color"][3]);
  ASSERT_EQ(hint.size(), 2u);
  EXPECT_NEAR(hint[0].first, 5.1, 1e-6);
  EXPECT_EQ(hint[0].second, 1);
  EXPECT_EQ(hint[1].first, work);
  EXPECT_EQ(hint[1].second, 0);
}

struct Drop {
  std::string object, hint;
  double press;
  json shownAlpha;
};

// Let go anywhere but in its place, an object springs back to the waiting spot and its hint
// hides; the next try still works.
TEST(Stage4, ADropOutsideSpringsBackToTheWaitingSpot) {
  const std::vector<Drop> drops = {{"t1", "t1a", 1.1, 0.6}, {"t4", "i", 5.0, 1}};
  std::string script;
  for (const Drop& d : drops) {
    script += "at " + std::to_string(d.press) + " press " + d.object + "\n";
    script += "at " + std::to_string(d.press + 0.03) + " move -1.0 -1.3\n";  // just left of the tool's window
    script += "at " + std::to_string(d.press + 0.06) + " release\n";
    script += "at " + std::to_string(d.press + 0.08) + " probe " + d.object + "\n";
  }
  const GameRun run = playGame({"--scene", "4", "--until-time", "6"},
                               "at 1.25 press t1\nat 1.3 move 0 1.5\nat 1.4 release\n"
                               "at 2.5 press t2\nat 2.6 move 1.5 1.5\nat 2.7 release\n"
                               "at 3.8 press t3\nat 3.9 move 3.0 1.5\nat 4.0 release\n"
                               "at 5.2 press t4\nat 5.3 move 1.0 -1.3\n" +
                                   script);
  ASSERT_EQ(run.exitCode, 0);
  for (const Drop& d : drops) {
    SCOPED_TRACE(d.object);
    const std::vector<json> tints = between(run, "tint", d.hint, d.press, d.press + 0.07);
    ASSERT_EQ(tints.size(), 2u);
    EXPECT_EQ(tints[0]["color"][3], d.shownAlpha);
    EXPECT_EQ(tints[1]["color"][3], 0);
    expectAt(run.of("probe", d.object)[0], -3.28f, -1.6f);
  }
  EXPECT_EQ(run.calls("s4", "move").size(), 3u);
  EXPECT_EQ(run.calls("s4", "step2").size(), 1u);
}

}  // namespace
}  // namespace lr::test
