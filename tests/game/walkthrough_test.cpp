// The whole game played by the autoplayer, menu to home: scene order, interstitial cadence,
// the finish screen showing the stage 6 choices, and a stored summary of the trace (scene
// order and calls per scene) so that drift shows. Set LR_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/fresh_start.h"
#include "support/game_run.h"

namespace lr {
namespace {

const std::string kGolden = std::string(LR_TEST_DATA_DIR) + "/walkthrough_summary.json";

// Scene order, then for each scene visit the calls made by name, the ad facade's operations
// and the ad networks' operations, counted.
nlohmann::json summarize(const test::GameRun& run) {
  nlohmann::json visits = nlohmann::json::array();
  for (const auto& e : run.trace) {
    const std::string ev = e.value("ev", "");
    if (ev == "scene") {
      visits.push_back({{"scene", e["index"]}, {"name", e["name"]}, {"calls", nlohmann::json::object()}});
    } else if (ev == "call" && !visits.empty()) {
      const std::string key = e.value("class", "") + "." + e.value("method", "") + " (" + e.value("via", "") + ")";
      auto& calls = visits.back()["calls"];
      calls[key] = calls.value(key, 0) + 1;
    } else if (ev == "ad" && !visits.empty()) {
      const std::string key = "ad " + e.value("op", "");
      auto& calls = visits.back()["calls"];
      calls[key] = calls.value(key, 0) + 1;
    } else if (ev == "adsdk" && !visits.empty()) {
      const std::string key = "adsdk " + e.value("network", "") + " " + e.value("op", "");
      auto& calls = visits.back()["calls"];
      calls[key] = calls.value(key, 0) + 1;
    }
  }
  return visits;
}

class Walkthrough : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new test::GameRun(test::playGame({"--autoplay", "--seed", "7", "--family-mode", "0"})); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static test::GameRun* run_;
};
test::GameRun* Walkthrough::run_ = nullptr;

TEST_F(Walkthrough, PlaysFromTheMenuToTheFinishScreenAndHomeAgain) {
  ASSERT_EQ(run_->exitCode, 0);
  EXPECT_EQ(run_->sceneOrder(), (std::vector<int>{0, 9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 8, 9, 0}));
  EXPECT_TRUE(run_->errors().empty()) << run_->errors().front();
}

TEST_F(Walkthrough, AsksForAnInterstitialOnEvenLoadingPassesOnly) {
  int pass = 0;
  std::vector<int> interstitialPasses;
  int scene = -1;
  for (const auto& e : run_->trace) {
    if (e.value("ev", "") == "scene") {
      scene = e["index"].get<int>();
      if (scene == 9) ++pass;
    } else if (e.value("ev", "") == "ad" && e.value("op", "") == "showSuccessInterstitial") {
      EXPECT_EQ(scene, 9);
      interstitialPasses.push_back(pass);
    }
  }
  EXPECT_EQ(pass, 9);
  EXPECT_EQ(interstitialPasses, (std::vector<int>{2, 4, 6, 8}));
}

TEST_F(Walkthrough, TheFinishScreenShowsTheChosenColourAndWallpaper) {
  // The autoplayer picks pink and taps the wallpaper button twice ("d2").
  bool onFinish = false;
  std::map<std::string, std::string> shown;
  for (const auto& e : run_->trace) {
    if (e.value("ev", "") == "scene") onFinish = e["index"] == 8;
    if (onFinish && e.value("ev", "") == "sprite") shown[e.value("object", "")] = e.value("sprite", "");
  }
  EXPECT_EQ(shown["lap"], "pink");
  EXPECT_EQ(shown["ww"], "d2");
}

TEST_F(Walkthrough, MatchesTheStoredSummary) {
  const nlohmann::json now = summarize(*run_);
  if (std::getenv("LR_UPDATE_GOLDEN")) {
    std::ofstream(kGolden) << now.dump(2) << "\n";
    GTEST_SKIP() << "rewrote " << kGolden;
  }
  std::ifstream in(kGolden);
  ASSERT_TRUE(in) << "no stored summary at " << kGolden << "; run with LR_UPDATE_GOLDEN=1";
  const nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(stored.is_discarded()) << kGolden << " is not valid JSON";
  ASSERT_EQ(stored.size(), now.size()) << "scene visits differ";
  for (size_t i = 0; i < now.size(); ++i)
    EXPECT_EQ(stored[i], now[i]) << "visit " << i << " (" << now[i]["name"] << ") differs:\nstored " << stored[i].dump()
                                 << "\nnow    " << now[i].dump();
}

// A parental gate left open (here by a scripted tap on rate, in family mode) is closed, not
// answered, and the walkthrough goes on.
TEST(WalkthroughPastTheGate, TheAutoplayerClosesTheGateAndPlaysOn) {
  game::resetProcessState();
  const test::GameRun run = test::playGame({"--autoplay", "--seed", "7"}, "at 3.3 tap rate\n");
  ASSERT_EQ(run.exitCode, 0);
  std::vector<std::string> ops;
  for (const auto& e : run.events("gate")) ops.push_back(e["op"].get<std::string>() + " " + e.value("by", ""));
  EXPECT_EQ(ops, (std::vector<std::string>{"open ", "closed close"}));
  EXPECT_TRUE(run.events("open_url").empty());
  EXPECT_EQ(run.sceneOrder().back(), 0);
  EXPECT_EQ(run.sceneOrder().size(), 19u);
}

}  // namespace
}  // namespace lr
