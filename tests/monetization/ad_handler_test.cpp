/*
 * Checks the static ad facade by calling its operations and comparing two records: the "ad" events
 * in the trace, which show what was asked for, and the calls that reach a recording mediator,
 * which show what was passed on. The fixture tests call the facade directly on a runtime of their
 * own, while the last two run the game and let its scenes make the calls. The once-only flag, the
 * registered mediator and the game manager belong to the process, so each test has to put the ones
 * it depends on into a known state first.
 */
#include "monetization/ad_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "support/game_run.h"
#include "support/runtime_fixture.h"

namespace lr::test {
namespace {

using game::AdMediator;
using game::GameConstants;
using game::OrvanAdHandler;

// Notes the name of each call in order and does nothing else. The strings have to match the
// forwardsTo column of kOperations.
class RecordingMediator : public AdMediator {
 public:
  std::vector<std::string> calls;
  void initializeSDK() override { calls.push_back("initializeSDK"); }
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void RemoveBanner() override { calls.push_back("RemoveBanner"); }
  void showInterstitial() override { calls.push_back("showInterstitial"); }
  void showBigBanner() override { calls.push_back("showBigBanner"); }
  void hideBigBanner() override { calls.push_back("hideBigBanner"); }
};

class AdFacadeTest : public RuntimeFixture {
 protected:
  // The flag is static and outlives a test. Left true by an earlier one, it would make
  // initializeSDK record its event but hand over no consent and start no mediator.
  void SetUp() override { GameConstants::firstTimeCheck = false; }
  // The registry keeps a pointer to this fixture's member, so it has to be cleared before the
  // fixture is destroyed.
  void TearDown() override { AdMediator::unregisterMediator(mediator); }

  // Preferences reach the host before the runtime is made. An empty map leaves the host as it is,
  // and without a mediator the facade has nobody to forward to.
  void start(std::map<std::string, int, std::less<>> prefs = {}, bool withMediator = true) {
    if (!prefs.empty()) host.setPrefs(prefs);
    makeRuntime();
    if (withMediator) AdMediator::registerMediator(mediator);
  }

  // Only "ad" events count here; the consent record has its own event, "ad_metadata", and is
  // checked separately.
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const auto& e : events("ad")) out.push_back(e["op"].get<std::string>());
    return out;
  }

  RecordingMediator mediator;
};

struct Operation {
  const char* name;
  void (*call)();
  const char* forwardsTo;  // mediator operation, or null
  bool flagTest;           // held back while ads are off
};

// The five interstitial operations share one forward, so only the trace can tell them apart.
// Banner and rectangle calls are forwarded even while ads are off. initializeSDK is not in the
// table because it takes an argument and follows a once-per-process rule.
const Operation kOperations[] = {
    {"showBanner", &OrvanAdHandler::showBanner, "ShowBanner", false},
    {"hideBanner", &OrvanAdHandler::hideBanner, "RemoveBanner", false},
    {"showMREC", &OrvanAdHandler::showMREC, "showBigBanner", false},
    {"hideMREC", &OrvanAdHandler::hideMREC, "hideBigBanner", false},
    {"showSuccessInterstitial", &OrvanAdHandler::showSuccessInterstitial, "showInterstitial", true},
    {"showPlayButtonInterstitial", &OrvanAdHandler::showPlayButtonInterstitial, "showInterstitial", true},
    {"showExitInterstitial", &OrvanAdHandler::showExitInterstitial, "showInterstitial", true},
    {"showFailureInterstitial", &OrvanAdHandler::showFailureInterstitial, "showInterstitial", true},
    {"showPauseInterstitial", &OrvanAdHandler::showPauseInterstitial, "showInterstitial", true},
    {"loadRewaredVideo", &OrvanAdHandler::loadRewaredVideo, nullptr, false},
    {"showRewardedVideo", &OrvanAdHandler::showRewardedVideo, nullptr, false},
};

TEST_F(AdFacadeTest, TheLifecycleHooksCarryNoAdWork) {
  start({}, false);
  OrvanAdHandler::RunOnStart();
  OrvanAdHandler::Quit();
  EXPECT_TRUE(ops().empty());
  EXPECT_TRUE(mediator.calls.empty());
}

// Each operation: one trace event per call, and its forward unless ads are off and the
// operation tests the flag. Values other than 1 and a missing entry mean ads on.
TEST_F(AdFacadeTest, EveryOperationRecordsItselfAndForwardsPerTheFlag) {
  // Here -1 stands for a missing entry. With flag 1 the mediator gets 4 calls, the banner and
  // rectangle ones; with the other values it gets 9. The trace has 11 events either way.
  for (const int flag : {-1, 0, 1, 2}) {
    SCOPED_TRACE("removeads " + (flag < 0 ? std::string("absent") : std::to_string(flag)));
    // Both records would otherwise carry over from the previous flag value and break the exact
    // comparison.
    trace.clear();
    mediator.calls.clear();
    host.setPrefs(flag < 0 ? std::map<std::string, int, std::less<>>{} : std::map<std::string, int, std::less<>>{{"removeads", flag}});
    makeRuntime();
    AdMediator::registerMediator(mediator);
    std::vector<std::string> expectedOps, expectedCalls;
    for (const Operation& op : kOperations) {
      op.call();
      expectedOps.push_back(op.name);
      if (op.forwardsTo && !(op.flagTest && flag == 1)) expectedCalls.push_back(op.forwardsTo);
    }
    EXPECT_EQ(ops(), expectedOps);
    EXPECT_EQ(mediator.calls, expectedCalls);
  }
}

TEST_F(AdFacadeTest, WithoutAMediatorOperationsOnlyRecord) {
  start({}, false);
  for (const Operation& op : kOperations) op.call();
  OrvanAdHandler::initializeSDK(true);
  // One event for each table row, plus one for initializeSDK.
  EXPECT_EQ(ops().size(), std::size(kOperations) + 1);
  EXPECT_TRUE(mediator.calls.empty());
  EXPECT_TRUE(events("error").empty());
  // The consent went over all the same, and a later mediator is not initialised by a retry.
  EXPECT_EQ(events("ad_metadata").size(), 1u);
  EXPECT_TRUE(GameConstants::firstTimeCheck);
  AdMediator::registerMediator(mediator);
  OrvanAdHandler::initializeSDK(true);
  EXPECT_TRUE(mediator.calls.empty());
}

TEST_F(AdFacadeTest, InitialisationHandsOverConsentFirstAndHappensOncePerProcess) {
  start();
  OrvanAdHandler::initializeSDK(false);
  OrvanAdHandler::initializeSDK(true);
  // Both requests are traced, but the mediator is started once, so the trace alone does not prove
  // an initialisation.
  EXPECT_EQ(ops(), (std::vector<std::string>{"initializeSDK", "initializeSDK"}));
  const auto meta = events("ad_metadata");
  ASSERT_EQ(meta.size(), 1u);  // the first call's value is the one that counts
  EXPECT_EQ(meta[0]["category"], "gdpr");
  EXPECT_EQ(meta[0]["key"], "consent");
  EXPECT_EQ(meta[0]["value"], false);
  EXPECT_EQ(mediator.calls, (std::vector<std::string>{"initializeSDK"}));
  EXPECT_TRUE(GameConstants::firstTimeCheck);
}

// With ads off the first call decides for the process: turning ads on later starts nothing.
TEST_F(AdFacadeTest, AdsOffInitialisesNothingForTheWholeProcess) {
  start({{"removeads", 1}});
  OrvanAdHandler::initializeSDK(true);
  EXPECT_TRUE(GameConstants::firstTimeCheck);
  EXPECT_TRUE(events("ad_metadata").empty());
  // The preference changes in the running game while the once-only flag stays set, so the second
  // call stops at the flag whatever the preference now says.
  rt->prefs().SetInt(GameConstants::removeAds, 0);
  OrvanAdHandler::initializeSDK(true);
  EXPECT_TRUE(events("ad_metadata").empty());
  EXPECT_TRUE(mediator.calls.empty());
  EXPECT_EQ(ops().size(), 2u);
}

// Unregistering compares the mediator passed in with the registered one, so a stranger cannot
// remove it. Once the right one is gone, showBanner no longer reaches it.
TEST_F(AdFacadeTest, OnlyTheRegisteredMediatorCanUnregister) {
  start();
  RecordingMediator other;
  AdMediator::unregisterMediator(other);
  EXPECT_EQ(AdMediator::instance(), &mediator);
  AdMediator::unregisterMediator(mediator);
  EXPECT_EQ(AdMediator::instance(), nullptr);
  OrvanAdHandler::showBanner();
  EXPECT_TRUE(mediator.calls.empty());
}

// The game's own calls, through the headless runner: the menu initialises once per process,
// and with ads off via the preference the consent record is never made.
TEST(AdFacadeGame, MenuInitialisesOncePerProcessAndNotWhileAdsAreOff) {
  // These tests have no fixture, so the flag is cleared by hand.
  GameConstants::firstTimeCheck = false;
  const GameRun off = playGame({"--scene", "0", "--until-time", "0.5", "--pref", "removeads=1"});
  ASSERT_EQ(off.exitCode, 0);
  // The menu asks even with ads off; it is the facade that holds the work back.
  ASSERT_EQ(off.events("ad").size(), 1u);
  EXPECT_EQ(off.events("ad")[0]["op"], "initializeSDK");
  EXPECT_TRUE(off.events("ad_metadata").empty());
  EXPECT_TRUE(GameConstants::firstTimeCheck);

  GameConstants::firstTimeCheck = false;
  const GameRun first = playGame({"--scene", "0", "--until-time", "0.5"});
  EXPECT_EQ(first.events("ad_metadata").size(), 1u);
  // The flag is deliberately not cleared before this run. It is still set from the run above, so
  // the menu's request is traced but no second consent record follows.
  const GameRun again = playGame({"--scene", "0", "--until-time", "0.5"});
  EXPECT_EQ(again.events("ad").size(), 1u);
  EXPECT_TRUE(again.events("ad_metadata").empty());
}

// The loading scene asks on every even pass whatever the flag; holding back is the facade's.
TEST(AdFacadeGame, LoadingSceneAsksForTheInterstitialWhileAdsAreOff) {
  // The game manager is shared by the whole process, so the counter left by an earlier test would
  // decide whether this pass asks for an interstitial. Starting from 1, it does.
  game::GameManager::Instance().currentaddnumber = 1;
  game::GameManager::Instance().sceneNumber = 0;
  const GameRun run = playGame({"--scene", "9", "--until-scene", "0", "--pref", "removeads=1"});
  std::vector<std::string> ops;
  for (const auto& e : run.events("ad")) ops.push_back(e["op"].get<std::string>());
  // These events are requests, not ads shown: the interstitial appears in the list although
  // removeads is 1.
  EXPECT_EQ(ops, (std::vector<std::string>{"showMREC", "showSuccessInterstitial", "hideMREC"}));
}

}  // namespace
}  // namespace lr::test
