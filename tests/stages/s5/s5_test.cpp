// Stage 5: two parts into their slots (the snap test sees the unclamped position), then the
// button and the counter up to 200.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "flow/game_manager.h"
#include "support/game_run.h"
#include "support/stage_run.h"
#include "support/temp_dir.h"

namespace lr::test {
namespace {

using nlohmann::json;

// Both parts fitted as soon as they arrive (1.02 and 2.3 s); "t2a" lies above the clamp
// range. The button arrives from 3.6 s on and is tapped at 4.8 s.
const std::string kParts =
    "at 1.2 press t1\nat 1.3 move 2.0 -1.0\nat 1.4 release\n"
    "at 2.5 press t2\nat 2.6 move 1.6 1.3\nat 2.7 release\n";
const std::string kTap = "at 4.8 tap button\n";


std::vector<std::string> texts(const GameRun& run) {
  std::vector<std::string> out;
  for (const json& e : run.of("text", "count")) out.push_back(e["text"]);
  return out;
}

TEST(Stage5, TwoPartsThenTheCountLeadToStage6) {
  const GameRun run = playGame({"--scene", "5", "--until-time", "10.5"}, kParts + kTap + "at 10.2 tap next\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const auto steps = stepsOf(run, "s5");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"add", "tween"}, {"move", "direct"}, {"add", "tween"}, {"move", "direct"},
      {"bm", "tween"},  {"b1p", "tap"},     {"gonext", "tap"}};
  EXPECT_EQ(steps, expected);

  std::vector<json> requests;
  for (const json& e : stageEvents(run, "tween"))
    if (e["op"] == "request" && e["kind"] != "rotate") requests.push_back({e["object"], e["kind"], e["target"]});
  const std::vector<json> table = {
      {"t1", "move", {-3.72, -0.51, nullptr}},     {"t2", "move", {-3.72, -0.51, nullptr}},
      {"box", "move", {-2.88, -1.21, nullptr}},    {"button", "move", {-3.42, -2.54, nullptr}},
      {"button", "move", {-23.42, -2.54, nullptr}}, {"next", "move", {4.1, -2.14, nullptr}},
      {"next", "scale", {1.4, 1.2, nullptr}}};
  EXPECT_EQ(requests, table);

  // The button is disabled until it slides in, and stays enabled after the tap.
  const std::vector<json> button = run.of("button", "button");
  ASSERT_EQ(button.size(), 2u);
  EXPECT_EQ(button[0]["enabled"], false);
  EXPECT_EQ(button[1]["enabled"], true);
  EXPECT_EQ(at(button[1]), at(run.calls("s5", "bm")[0]));
  for (const char* obj : {"t1", "t2"}) EXPECT_EQ(run.of("component", obj)[0]["class"], "ButtonEffect");
  EXPECT_EQ(run.of("sound", "task").size(), 2u);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{5, 9}));
  EXPECT_EQ(game::GameManager::Instance().sceneNumber, 6);
}

// From 3 in steps of 5 every 0.05 s: 8, 13, ... 198, then the 40th step replaces 203 with
// "200" in the same frame and ends the stage.
TEST(Stage5, TheCounterShowsEightFirstAndTwoHundredLast) {
  const GameRun run = playGame({"--scene", "5", "--until-time", "8"}, kParts + kTap);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());
  std::vector<std::string> expected;
  for (int v = 8; v <= 203; v += 5) expected.push_back(std::to_string(v));
  expected.push_back("200");
  EXPECT_EQ(texts(run), expected);

  const std::vector<json> shown = run.of("text", "count");
  ASSERT_EQ(shown.size(), 41u);
  const double tap = at(run.calls("s5", "b1p")[0]);
  EXPECT_NEAR(at(shown[0]) - tap, 0.05, kFrame + 1e-3);
  EXPECT_NEAR(at(shown[40]) - tap, 40 * 0.05, kFrame + 1e-3);  // 40 waits
  EXPECT_EQ(shown[39]["frame"], shown[40]["frame"]);                 // 203 is never drawn

  // The end actions in the frame of "200": the stage-complete sequence, then the lamps.
  const double end = at(shown[40]);
  EXPECT_EQ(at(run.of("sound", "ends")[0]), end);
  EXPECT_EQ(at(run.of("particles", "end")[0]), end);
  for (const char* lamp : {"g1", "g2"}) {
    SCOPED_TRACE(lamp);
    ASSERT_FALSE(run.of("tint", lamp).empty());
    EXPECT_EQ(run.of("tint", lamp)[0]["color"], json({1, 1, 1, 1}));
    EXPECT_EQ(at(run.of("tint", lamp)[0]), end);
    ASSERT_EQ(run.of("component", lamp).size(), 1u);
    EXPECT_EQ(run.of("component", lamp)[0]["class"], "BlinkEffect");
  }
}

// Each tap starts a counting chain; all chains raise the same `i`, so the count runs twice as
// fast, and each chain ends the stage once.
TEST(Stage5, ASecondTapStartsASecondChain) {
  const GameRun run = playGame({"--scene", "5", "--until-time", "8"}, kParts + kTap + "at 4.85 tap button\n");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.calls("s5", "b1p").size(), 2u);
  std::vector<std::string> expected;
  for (int v = 8; v <= 203; v += 5) expected.push_back(std::to_string(v));
  expected.insert(expected.end(), {"200", "208", "200"});
  EXPECT_EQ(texts(run), expected);
  EXPECT_NEAR(run.firstTime("sound", "ends") - at(run.calls("s5", "b1p")[0]), 1.0, 0.1);
  EXPECT_EQ(run.of("sound", "ends").size(), 2u);
  EXPECT_EQ(run.of("component", "g1").size(), 2u);
  EXPECT_EQ(run.of("component", "g2").size(), 2u);
}

// The part is drawn inside the clamp range, but the snap test sees where the pointer put it:
// "t2a" above the range is reached. Let go elsewhere, a part springs back.
TEST(Stage5, TheSnapTestSeesTheUnclampedPositionAndADropSpringsBack) {
  const GameRun run = playGame({"--scene", "5", "--until-time", "3"},
                               "at 1.1 press t1\nat 1.15 move 6 1\nat 1.15 probe t1\nat 1.2 release\n"
                               "at 1.25 probe t1\n"
                               "at 1.3 press t1\nat 1.35 move 2.0 -1.0\nat 1.4 release\n"
                               "at 2.5 press t2\nat 2.6 move 1.6 1.3\nat 2.6 probe t2\nat 2.7 release\n"
                               "at 2.8 probe t2\n");
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<json> t1 = run.of("probe", "t1");
  expectAt(t1[0], 5.0f, 0.0f);  // clamped while held
  expectAt(t1[1], -3.72f, -0.51f);
  std::vector<json> slot;
  for (const json& e : run.of("tint", "t1a")) slot.push_back(e["color"][3]);
  EXPECT_EQ(slot, (std::vector<json>{0.6, 0, 0.6, 1}));  // held, let go, held, fitted

  ASSERT_EQ(run.calls("s5", "move").size(), 2u);
  EXPECT_NEAR(at(run.calls("s5", "move")[1]), 2.6, 1e-6);
  for (const json& p : run.of("probe", "t2")) {
    expectAt(p, 1.6f, 0.0f);  // fitted and invisible, clamped in the snapping move, never put back
    EXPECT_EQ(p["alpha"], 0);
  }
}

// A scene without "g2": the last step stops at the failed lookup, after "200", the stage
// end and "g1"; the game goes on and "next" still leads on.
TEST(Stage5, AMissingLampEndsTheLastStepWithAnErrorAndTheGameGoesOn) {
  namespace fs = std::filesystem;
  TempDir dir;
  const fs::path assets = LR_ASSETS_DIR;
  json build = json::parse(std::ifstream(assets / "scenes" / "build.json"));
  for (json& e : build["scenes"]) {
    const fs::path file = assets / e["file"].get<std::string>();
    e["file"] = file.string();
    if (file.filename() != "s5.json") continue;
    json scene = json::parse(std::ifstream(file));
    auto& objects = scene["objects"];
    objects.erase(std::remove_if(objects.begin(), objects.end(), [](const json& o) { return o["name"] == "g2"; }),
                  objects.end());
    e["file"] = dir.write("s5.json", scene.dump());
  }
  fs::create_directories(dir.path("scenes"));
  dir.write("scenes/build.json", build.dump());

  const GameRun run =
      playGame({"--assets", dir.path(""), "--scene", "5", "--until-time", "10.5"}, kParts + kTap + "at 10.2 tap next\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors(), std::vector<std::string>{"object not found: g2 (in s5.countdown)"});
  EXPECT_EQ(texts(run).back(), "200");
  EXPECT_EQ(run.of("sound", "ends").size(), 1u);
  EXPECT_EQ(run.of("tint", "g1").size(), 1u);
  EXPECT_TRUE(run.of("component", "g1").empty());
  EXPECT_EQ(run.calls("s5", "gonext").size(), 1u);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{5, 9}));
}

}  // namespace
}  // namespace lr::test
