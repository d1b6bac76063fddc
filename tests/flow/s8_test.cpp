/*
 * Plays the finish scene, build index 8, headlessly and checks the trace it leaves. The tests
 * write the choices and counters into the GameManager singleton, call playGame with a scene and a
 * stop condition, then compare recorded events with what those values should produce. Since the
 * singleton lives in this process, values set before a run reach the game, and those it leaves can
 * be read afterwards.
 */
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace lr::test {
namespace {

using game::GameManager;

// The sprite events of one object, in order.
std::vector<std::string> sprites(const GameRun& run, const std::string& object) {
  std::vector<std::string> out;
  // Every change is kept, so comparing the whole vector also fails on a second or repeated sprite
  // change, not just on a wrong final one.
  for (const auto& e : run.of("sprite", object)) out.push_back(e["sprite"].get<std::string>());
  return out;
}

TEST_F(FlowTest, FinishShowsTheRecordsDefaultsBeforeStageSixWritesThem) {
  EXPECT_EQ(GameManager::Instance().cs, 2);
  EXPECT_EQ(GameManager::Instance().wn, 1);
  const GameRun run = playGame({"--scene", "8", "--until-time", "0.1"});
  EXPECT_EQ(sprites(run, "lap"), (std::vector<std::string>{"redd"}));
  EXPECT_EQ(sprites(run, "ww"), (std::vector<std::string>{"d1"}));
  EXPECT_EQ(run.of("sound", "ends").size(), 1u);
  EXPECT_EQ(run.of("particles", "end").size(), 1u);
}

TEST_F(FlowTest, FinishColourAndWallpaperFollowTheChoices) {
  struct Case {
    int cs, wn;
    std::vector<std::string> lap;  // empty: the scene's own sprite stays
    std::string ww;
  };
  // cs 1 to 3 pick green, redd and pink, while 0 and 4 lie just outside that range and must cause
  // no sprite event on "lap". wn varies independently of cs, so mixing up the two fields would
  // show.
  const Case cases[] = {
      {1, 2, {"green"}, "d2"}, {2, 3, {"redd"}, "d3"}, {3, 1, {"pink"}, "d1"}, {0, 2, {}, "d2"}, {4, 3, {}, "d3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cs " + std::to_string(c.cs) + ", wn " + std::to_string(c.wn));
    GameManager::Instance().cs = c.cs;
    GameManager::Instance().wn = c.wn;
    const GameRun run = playGame({"--scene", "8", "--until-time", "0.1"});
    EXPECT_EQ(sprites(run, "lap"), c.lap);
    EXPECT_EQ(sprites(run, "ww"), (std::vector<std::string>{c.ww}));
    EXPECT_TRUE(run.errors().empty()) << run.errors().front();
  }
}

TEST_F(FlowTest, FinishButtonsLandInTurn) {
  const GameRun run = playGame({"--scene", "8", "--until-time", "3.4"},
                               "at 3.3 probe rate\nat 3.3 probe home\nat 3.3 probe replay\n");
  struct Button {
    const char* name;
    double x, y, lands;
  };
  const Button buttons[] = {{"rate", -0.17, -2.31, 2.1}, {"home", -2.8, -2.17, 2.6}, {"replay", 2.5, -2.24, 3.1}};
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    const auto requests = tweens(run, b.name, "request");
    const auto completes = tweens(run, b.name, "complete");
    // The counts are asserted because the [0] lookups below need an element.
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(completes.size(), 1u);
    const double t0 = requests[0]["t"].get<double>();
    EXPECT_NEAR(t0, 1.0 / 60, 1e-3);
    // Landing times count from the request, one frame in: replay ends at about 1/60 + 3.1 = 3.12
    // s, before the probes at 3.3 s read the resting positions.
    EXPECT_NEAR(completes[0]["t"].get<double>() - t0, b.lands, kFrame);
    const auto probe = run.of("probe", b.name);
    ASSERT_EQ(probe.size(), 1u);
    EXPECT_NEAR(probe[0]["position"][0].get<double>(), b.x, 1e-4);
    EXPECT_NEAR(probe[0]["position"][1].get<double>(), b.y, 1e-4);
  }
}

// Home and replay leave through the loading scene; neither resets the record, so a replay
// after a full run is the ninth pass and asks for no interstitial.
TEST_F(FlowTest, HomeAndReplayLeaveThroughTheLoadingScene) {
  struct Case {
    const char* button;
    int target;
  };
  for (const Case c : {Case{"home", 0}, Case{"replay", 1}}) {
    SCOPED_TRACE(c.button);
    GameManager::Instance().currentaddnumber = 8;
    GameManager::Instance().cs = 3;
    // -1 matches neither target, so the value checked after the run must come from the tap.
    // Likewise cs 3 differs from the default 2, so a reset would be noticed.
    GameManager::Instance().sceneNumber = -1;
    const GameRun run =
        playGame({"--scene", "8", "--until-scene", std::to_string(c.target)}, std::string("at 3.5 tap ") + c.button + "\n");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.sceneOrder(), (std::vector<int>{8, 9, c.target}));
    EXPECT_EQ(GameManager::Instance().sceneNumber, c.target);
    EXPECT_EQ(GameManager::Instance().currentaddnumber, 9);
    EXPECT_EQ(GameManager::Instance().cs, 3);
    EXPECT_EQ(adOps(run), (std::vector<std::string>{"showMREC", "hideMREC"}));
    EXPECT_EQ(run.of("sound", "click").size(), 1u);
  }
}

TEST_F(FlowTest, FinishRateOpensTheStorePage) {
  // Family mode is off because with it on, a tap on rate opens the parental gate instead of going
  // straight to the URL.
  const GameRun run = playGame({"--scene", "8", "--until-time", "4", "--family-mode", "0"}, "at 3.5 tap rate\n");
  ASSERT_EQ(run.events("open_url").size(), 1u);
  EXPECT_EQ(run.events("open_url")[0]["url"], LR_STORE_URL);
  EXPECT_EQ(run.of("sound", "click").size(), 1u);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{8}));
}

// A finish scene without "ww": the start handler stops at the wallpaper with an error line,
// after the entrances were requested, and the screen still works.
TEST_F(FlowTest, FinishWithoutTheScreenLogsAndGoesOn) {
  const GameRun run = playGame({"--assets", LR_TEST_DATA_DIR "/flow", "--scene", "8", "--until-scene", "9"},
                               "at 3.5 tap home\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors(), (std::vector<std::string>{"object not found: ww (in s8.start)"}));
  // All three tweens must complete although the handler ended early, and home must still answer
  // its tap.
  for (const char* button : {"rate", "home", "replay"}) EXPECT_EQ(tweens(run, button, "complete").size(), 1u) << button;
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{8, 9}));
}

}  // namespace
}  // namespace lr::test
