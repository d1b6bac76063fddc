/*
 * Plays the loading scene, index 9, through the headless runner and checks the trace it leaves: ad
 * operations, tweens, image switches and scene changes. The runs share the process-wide
 * GameManager record, so a test writes the pass counter and the target scene there before
 * playGame, and reads the counter back afterwards. The last test builds the component in code
 * instead, because it has to choose what the bar holds before the first frame.
 */
#include "flow/loading_scene.h"

#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "support/runtime_fixture.h"

namespace lr::test {
namespace {

using game::GameManager;

// Pass k of the process (the counter holds k - 1 before it): an interstitial at the half-way
// mark on even passes only, the banner shown throughout and hidden before the target opens.
TEST_F(FlowTest, LoadingPassesRequestAnInterstitialOnEvenPassesAndOpenTheTarget) {
  struct Case {
    int pass;
    int target;
    bool interstitial;
  };
  // The target does not follow from the pass: pass 9 opens scene 0 and pass 10 opens scene 2. For
  // pass 2 the counter starts at 1, the run raises it to 2, and the interstitial is expected
  // between showMREC and hideMREC.
  const Case cases[] = {{1, 1, false}, {2, 2, true}, {3, 3, false}, {8, 8, true}, {9, 0, false}, {10, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pass " + std::to_string(c.pass));
    // Set anew for each case, since the fixture resets the record once per test and each run
    // leaves its raised counter behind.
    GameManager::Instance().currentaddnumber = c.pass - 1;
    GameManager::Instance().sceneNumber = c.target;
    const GameRun run = playGame({"--scene", "9", "--until-scene", std::to_string(c.target)});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.sceneOrder(), (std::vector<int>{9, c.target}));
    EXPECT_EQ(GameManager::Instance().currentaddnumber, c.pass);
    std::vector<std::string> expected{"showMREC"};
    if (c.interstitial) expected.push_back("showSuccessInterstitial");
    expected.push_back("hideMREC");
    EXPECT_EQ(adOps(run), expected);
    EXPECT_TRUE(run.errors().empty());

    // The first ad event is showMREC, so the times below count from the moment the banner is asked
    // for.
    const double t0 = run.firstTime("ad");
    if (c.interstitial) {
      // At the half-way mark, once the second half has been started.
      EXPECT_NEAR(run.calls("LoadingScene", "ComplateLoading").at(0)["t"].get<double>() - t0, 2.0, kFrame);
      // Compared by place in the trace, because both events can carry the same time.
      EXPECT_GT(traceIndex(run, "ad", "showSuccessInterstitial"), traceIndex(run, "call"));
    }
    const auto scenes = run.events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_NEAR(scenes[1]["t"].get<double>() - t0, 4.0, kFrame);
    // Stays -1 when the target never loads, which fails the comparison below.
    int targetLoad = -1;
    for (size_t i = 0; i < run.trace.size(); ++i)
      if (run.trace[i].value("ev", "") == "scene" && run.trace[i]["index"] == c.target && i > 0)
        targetLoad = static_cast<int>(i);
    EXPECT_LT(traceIndex(run, "ad", "hideMREC"), targetLoad);
  }
}

TEST_F(FlowTest, LoadingBarFillsInTwoLinearHalvesOfTwoSeconds) {
  const GameRun run = playGame({"--scene", "9", "--until-time", "4.5"});
  const auto requests = tweens(run, "LoadingScene", "request");
  const auto completes = tweens(run, "LoadingScene", "complete");
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_EQ(completes.size(), 2u);
  EXPECT_EQ(requests[0]["target"], nlohmann::json::array({0.5}));
  EXPECT_EQ(requests[1]["target"], nlohmann::json::array({1}));
  const double t0 = requests[0]["t"].get<double>();
  EXPECT_NEAR(t0, 1.0 / 60, 1e-3);  // the first frame of the scene
  EXPECT_NEAR(completes[0]["t"].get<double>() - t0, 2.0, kFrame);
  // The second half is requested as the first completes, so both lie 2 s after the start and the
  // bar is full at 4 s.
  EXPECT_NEAR(requests[1]["t"].get<double>() - t0, 2.0, kFrame);
  EXPECT_NEAR(completes[1]["t"].get<double>() - t0, 4.0, kFrame);
  EXPECT_EQ(run.calls("LoadingScene", "ComplateLoading").size(), 1u);
}

TEST_F(FlowTest, LoadingImagesFollowReachability) {
  const GameRun online = playGame({"--scene", "9", "--until-time", "0.1", "--online", "1"});
  ASSERT_EQ(online.of("image", "loadingAd").size(), 1u);
  EXPECT_EQ(online.of("image", "loadingAd")[0]["enabled"], true);
  ASSERT_EQ(online.of("image", "loading").size(), 1u);
  EXPECT_EQ(online.of("image", "loading")[0]["enabled"], false);

  // Offline the images stay as the scene has them, and the banner is still asked for.
  const GameRun offline = playGame({"--scene", "9", "--until-time", "0.1", "--online", "0"});
  EXPECT_TRUE(offline.events("image").empty());
  EXPECT_EQ(adOps(offline), (std::vector<std::string>{"showMREC"}));
}

// The bar is emptied first, whatever it holds; then it runs linearly to half and to full.
class LoadingBarTest : public RuntimeFixture {};

TEST_F(LoadingBarTest, BarStartsEmptyWhateverItHolds) {
  classes.add(game::LoadingScene::info());
  makeRuntime();
  auto image = [&](const char* name, bool enabled) -> GameObject& {
    GameObject& o = rt->createObject(name);
    o.image = std::make_unique<UiImage>();
    o.image->owner = &o;
    o.image->setEnabled(enabled);
    return o;
  };
  GameObject& bar = image("fillBar", true);
  // Above the half-way target, so a bar that was not emptied would stand out at the first check.
  bar.image->setFillAmount(0.8f);
  auto& ls = rt->AddComponent<game::LoadingScene>(rt->createObject("LoadingScene"));
  ls.fillBar.id = bar.id();
  ls.loading.id = image("loading", true).id();
  ls.loadingAd.id = image("loadingAd", false).id();
  // This fixture does not reset the record, so a target from an earlier test could still be there.
  GameManager::Instance().sceneNumber = 0;

  const float dt = 1.0f / 60;
  frames(1);
  // A linear half moves 0.5 / 120, about 0.004, in a frame, so the limit leaves room for a first
  // step.
  EXPECT_LT(bar.image->fillAmount(), 0.01f);
  const struct {
    int frames;
    float fill;
  } checkpoints[] = {{60, 0.25f}, {60, 0.5f}, {60, 0.75f}};
  // Frame counts add up: 60 frames are 1 s, a quarter of the bar. The last check is at about 3 s,
  // before the bar is full and the target opens.
  for (const auto& c : checkpoints) {
    frames(c.frames, dt);
    EXPECT_NEAR(bar.image->fillAmount(), c.fill, 0.01f);
  }
}

}  // namespace
}  // namespace lr::test
