// The ads in the whole game, played by the autoplayer through the headless runner: the
// consent before both initialisations, the large rectangle on every loading pass, a real
// interstitial on every second pass that holds the game until its close button is tapped,
// nothing at all with ads off, and in family mode one ad on screen at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "game/autoplay.h"
#include "game/fresh_start.h"
#include "game/register.h"
#include "hosts/headless/runner.h"
#include "monetization/ad_handler.h"
#include "platform/ads/house_ads.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace lr::test {
namespace {

// A fresh process state: the ad guard and the cross-scene record start over.
GameRun playFresh(std::vector<std::string> args) {
  game::GameConstants::firstTimeCheck = false;
  game::GameManager::Instance() = game::GameManager{};
  return playGame(std::move(args));
}

std::string opOf(const nlohmann::json& e) { return e["network"].get<std::string>() + " " + e["op"].get<std::string>(); }

TEST(AdGame, TheWalkthroughShowsARealInterstitialOnEverySecondLoadingPass) {
  const GameRun run = playFresh({"--autoplay", "--seed", "7"});
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.sceneOrder().empty());
  EXPECT_EQ(run.sceneOrder().back(), 0) << "home again";
  EXPECT_TRUE(run.errors().empty()) << run.errors().front();

  const auto sdk = run.events("adsdk");
  ASSERT_GE(sdk.size(), 3u);
  EXPECT_EQ(opOf(sdk[0]), "secondary set_metadata");
  EXPECT_EQ(sdk[0]["category"], "gdpr");
  EXPECT_EQ(sdk[0]["entries"], "consent=true");
  EXPECT_EQ(opOf(sdk[1]), "primary initialize");
  EXPECT_EQ(opOf(sdk[2]), "secondary initialize");

  // Per loading pass: the large rectangle shown and hidden, and on even passes one
  // interstitial shown and closed.
  int pass = 0, scene = -1;
  std::vector<int> mrecShown, mrecHidden, interstitials, closes;
  for (const auto& e : run.trace) {
    const std::string ev = e.value("ev", "");
    if (ev == "scene") {
      scene = e["index"].get<int>();
      if (scene == 9) ++pass;
    }
    if (ev != "adsdk" || scene != 9) continue;
    const std::string op = e["op"], unit = e.value("unit", "");
    if (op == "show_banner" && unit == "hs-unit-lr/mrec-1") mrecShown.push_back(pass);
    if (op == "hide_banner" && unit == "hs-unit-lr/mrec-1") mrecHidden.push_back(pass);
    if (op == "show_interstitial") interstitials.push_back(pass);
    if (op == "close") closes.push_back(pass);
  }
  EXPECT_EQ(pass, 9);
  EXPECT_EQ(mrecShown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(mrecHidden, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(interstitials, (std::vector<int>{2, 4, 6, 8}));
  EXPECT_EQ(closes, interstitials);

  // Each ad holds game time still until the player closes it, as soon as the close button works (2 s).
  const auto modal = run.events("modal");
  ASSERT_EQ(modal.size(), 8u);
  for (size_t i = 0; i < modal.size(); i += 2) {
    EXPECT_EQ(modal[i]["on"], true);
    EXPECT_EQ(modal[i + 1]["on"], false);
    EXPECT_EQ(modal[i]["t"], modal[i + 1]["t"]);
    const int frames = modal[i + 1]["frame"].get<int>() - modal[i]["frame"].get<int>();
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 125);
  }
}

TEST(AdGame, WithAdsOffNothingIsInitialisedOrShown) {
  const GameRun run = playFresh({"--autoplay", "--seed", "7", "--pref", "removeads=1"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.sceneOrder().back(), 0);
  EXPECT_TRUE(run.events("adsdk").empty());
  EXPECT_TRUE(run.events("modal").empty());
  EXPECT_TRUE(run.errors().empty()) << run.errors().front();
}

// With nothing filled the game goes on: no ad shows, the slots are renewed at each attempt,
// and the failures are in the error log.
TEST(AdGame, WithoutFillTheGameGoesOnWithoutAds) {
  const GameRun run = playFresh({"--autoplay", "--seed", "7", "--adnet", "fill=0", "--adnet", "latency=0.1"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.sceneOrder().back(), 0);
  EXPECT_TRUE(run.events("modal").empty());
  int primaryNotLoaded = 0;
  for (const auto& e : run.events("log")) primaryNotLoaded += e["text"] == "Primary not Loaded";
  EXPECT_EQ(primaryNotLoaded, 4);
  EXPECT_FALSE(run.errors().empty());
}

TEST(AdGame, AnUnreadableSettingsFileStopsTheRunBeforeItStarts) {
  const GameRun run = playFresh({"--adnet-file", "/nonexistent/adnet.txt", "--until-time", "1"});
  EXPECT_EQ(run.exitCode, 2);
}

// ---------------------------------------------------------------- what is on screen

// After every frame, the ad creatives the overlay draws for it, counted per scene; the
// autoplayer plays when there is one.
class AdWatcher final : public InputDriver {
 public:
  explicit AdWatcher(bool autoplay) {
    if (autoplay) player_.emplace();
  }
  void beforeFrame(Runtime& rt, InputState& input) override {
    if (player_) player_->beforeFrame(rt, input);
  }
  std::optional<int> afterFrame(Runtime& rt) override {
    items_.clear();
    if (ads::HouseAdServer* s = ads::HouseAdServer::current()) s->draw(items_, rt.camera());
    const int n = static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const DrawItem& it) {
      return it.image && it.image->starts_with("art/ads/") && it.image->find("close") == std::string::npos;
    }));
    peaks[rt.sceneIndex()] = std::max(peaks[rt.sceneIndex()], n);
    if (rt.screenCovered()) {
      ++coveredFrames;
      coveredPeak = std::max(coveredPeak, n);
    } else if (coveredFrames > 0) {
      afterCover.push_back(n);
    }
    return player_ ? player_->afterFrame(rt) : std::nullopt;
  }

  std::map<int, int> peaks;  // the most creatives drawn in one frame, by scene
  int coveredFrames = 0, coveredPeak = 0;
  std::vector<int> afterCover;  // creatives drawn in each frame after the screen was covered

 private:
  std::optional<game::Autoplay> player_;
  std::vector<DrawItem> items_;
};

RunnerOptions options(bool familyMode) {
  game::resetProcessState();
  RunnerOptions o;
  o.headless = true;
  o.seed = 7;
  o.familyMode = familyMode;
  return o;
}

// Plain, the loading scene shows the top banner and the large rectangle together, and both
// stay under each interstitial; in family mode no scene ever draws two ads at once.
TEST(AdGame, InFamilyModeNoFrameOfTheWalkthroughDrawsTwoAds) {
  for (const bool family : {true, false}) {
    SCOPED_TRACE(family ? "family mode" : "plain");
    RunnerOptions o = options(family);
    o.untilTime = 600;
    AdWatcher watcher(true);
    ASSERT_EQ(runHeadless(o, test::gameClasses(), &watcher), 0);
    ASSERT_EQ(watcher.peaks.size(), 10u) << "every scene";
    for (const auto& [scene, peak] : watcher.peaks)
      EXPECT_EQ(peak, family || scene != 9 ? 1 : 3) << "scene " << scene;
  }
}

// The privacy panel covers the screen while it is open: no ad over it in family mode, and the
// banner back as soon as it closes.
TEST(AdGame, InFamilyModeTheBannerYieldsToThePrivacyPanel) {
  test::TempDir dir;
  for (const bool family : {true, false}) {
    SCOPED_TRACE(family ? "family mode" : "plain");
    RunnerOptions o = options(family);
    o.untilTime = 4;
    o.script = dir.write("policy.txt", "at 1.5 tap PrivacyPolicies\nat 3 tap CloseBtns\n");
    AdWatcher watcher(false);
    ASSERT_EQ(runHeadless(o, test::gameClasses(), &watcher), 0);
    EXPECT_GT(watcher.coveredFrames, 60);
    EXPECT_EQ(watcher.coveredPeak, family ? 0 : 1);
    ASSERT_FALSE(watcher.afterCover.empty());
    EXPECT_EQ(*std::min_element(watcher.afterCover.begin(), watcher.afterCover.end()), 1) << "the banner is back";
  }
}

}  // namespace
}  // namespace lr::test
