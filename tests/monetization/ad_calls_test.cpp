// The ad mediator against the house-ad server, with chosen fill, latency and errors: start-up
// and readiness, test mode, the interstitial rotation, banners, the large rectangle banner,
// rewarded ads of both networks, registration and ads off. Log lines are checked exactly
// ("E: " marks the error log).
#include "monetization/ad_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/house_ads.h"
#include "support/runtime_fixture.h"

namespace lr::test {
namespace {

using game::AdCalls;
using game::AdMediator;
using Lines = std::vector<std::string>;

// Drives a real AdCalls mediator in a runtime against a HouseAdServer and judges it by the trace
// of events left behind. A test calls start or ready, asks the mediator for something, runs frames
// so that answers arrive, then compares logs() and sdk() with exact lists. Because those lists
// cover everything since the trace was last cleared, when it is cleared matters as much as what is
// called.
class AdCallsTest : public RuntimeFixture {
 protected:
  void SetUp() override { classes.add(AdCalls::info()); }
  // The server was built on the runtime, so it goes first. Tests that loop over cases also call
  // this by hand between them; the framework's own call afterwards then finds nothing left to
  // reset.
  void TearDown() override {
    server.reset();
    rt.reset();
  }

  // A runtime with the house-ad server and one mediator whose settings are those of the menu scene.
  AdCalls& start(ads::HouseAdSettings settings = {}, std::map<std::string, int, std::less<>> prefs = {},
                 bool testAds = false, bool twoBanners = false) {
    // These replace whatever the caller set. closeAd runs 65 frames before it presses the close
    // button and the rewarded test runs 125 before it expects the reward, so longer times here
    // need larger counts there.
    settings.closeAfter = 1;
    settings.rewardAfter = 2;
    // Preferences go to the host before the runtime is made, so the mediator finds them from its
    // first frame on.
    if (!prefs.empty()) host.setPrefs(prefs);
    makeRuntime();
    server = std::make_unique<ads::HouseAdServer>(*rt, std::move(settings));
    AdCalls& m = rt->AddComponent<AdCalls>(rt->createObject("AdCalls"));
    // All identifiers are set before the frame at the end, so the component's start already sees
    // them.
    m.NimboIdAndroid = "game-7";
    m.Primary_Interstitial_Android = "int-1";
    m.Primary_Interstitial2_Android = "int-2";
    m.Primary_Interstitial3_Android = "int-3";
    m.Primary_Banner_Android1 = "ban-1";
    m.Primary_Banner_Android2 = "ban-2";
    m.Primary_Big_Banner_Android = "mrec";
    m.Primary_Rewarded_Android = "rew";
    m.TestAds = testAds;
    m.TwoBanners = twoBanners;
    frames(1);  // start
    return m;
  }

  // Initialised, with every first load answered.
  AdCalls& ready(ads::HouseAdSettings settings = {}) {
    AdCalls& m = start(std::move(settings));
    m.initializeSDK();
    frames(60);
    // Drops the start-up events, so a test that begins with ready lists only what its own calls
    // cause. Tests about the first loads use start instead.
    trace.clear();
    return m;
  }

  // Merges both logs in the order they were written, so a test can check how errors and plain
  // lines interleave; other events are skipped.
  Lines logs() const {
    Lines out;
    for (const auto& e : trace) {
      if (e["ev"] == "log") out.push_back(e["text"].get<std::string>());
      if (e["ev"] == "error") out.push_back("E: " + e["text"].get<std::string>());
    }
    return out;
  }

  // "op unit-or-placement" of the network's trace events, in order.
  Lines sdk(const char* network = "primary") const {
    Lines out;
    for (const auto& e : events("adsdk")) {
      if (e["network"] != network) continue;
      // A load_banner event for unit ban-1 becomes "load_banner ban-1"; an event with neither unit
      // nor placement, such as "close", stays a bare word.
      std::string s = e["op"].get<std::string>();
      if (e.contains("unit")) s += " " + e["unit"].get<std::string>();
      if (e.contains("placement")) s += " " + e["placement"].get<std::string>();
      out.push_back(s);
    }
    return out;
  }

  // Matches whole lines only, so an error line must be given with its "E: " and full text.
  size_t count(const Lines& lines, const std::string& line) const {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

  // Plays the open ad until its close button works, then clicks the middle of it: one frame with
  // the pointer down, two with it up. The ASSERT at the end leaves only this helper, so a test
  // goes on after a failed close, though it is marked as failed.
  void closeAd() {
    frames(65);
    const ads::HouseAdServer::Rect r = ads::HouseAdServer::closeButton();
    host.inputState().pointer = {r.x + r.w / 2, r.y + r.h / 2};
    host.inputState().pointerDown = true;
    frames(1);
    host.inputState().pointerDown = false;
    frames(2);
    ASSERT_FALSE(rt->modal());
  }

  // Holds a reference to the runtime's world: made after rt in start and dropped before it in
  // TearDown.
  std::unique_ptr<ads::HouseAdServer> server;
};

TEST_F(AdCallsTest, InitialisesBothNetworksAndRequestsThePrimaryAdsOnceReady) {
  AdCalls& m = start({}, {}, false, true);
  m.initializeSDK();
  // No frame has run since initializeSDK, so only the initialisation itself may be in the trace,
  // with no load request yet.
  EXPECT_EQ(sdk(), (Lines{"initialize"}));
  // The secondary network is initialised after the primary one, which makes its event the last.
  const auto init2 = events("adsdk").back();
  EXPECT_EQ(init2["network"], "secondary");
  EXPECT_EQ(init2["game_id"], "game-7");
  EXPECT_EQ(init2["test_mode"], "false");
  frames(60);
  // Pins the whole start-up order: the requests run from rewarded through the interstitials to the
  // banners, and the answers follow. Of the three banners only the large rectangle logs its
  // loading; the "Banner Ad 2 Req" line is there because start was asked for two banners.
  EXPECT_EQ(logs(), (Lines{"NimboAds OnInitializationComplete", "Loading the rewarded ad.", "Loading the interstitial ad1.",
                           "Loading the interstitial ad2.", "Loading the interstitial ad3.", "Banner Ad 1 Req",
                           "Big Banner Ad Req", "Banner Ad 2 Req", "NimboAds OnNimboAdsAdLoaded",
                           "NimboAds OnNimboAdsAdLoaded", "Rewarded ad loaded with response : ",
                           "Interstitial ad1 loaded with response : ", "Interstitial ad2 loaded with response : ",
                           "Interstitial ad3 loaded with response : ", "Big Banner Ad Loaded"}));
  // The readiness notification is handed back to the main thread: the requests run a frame later.
  const auto ev = events("adsdk");
  const auto readyAt = std::find_if(ev.begin(), ev.end(), [](const auto& e) { return e["op"] == "ready" && e["network"] == "primary"; });
  // The rewarded ad is the first request in the log above, so its load event marks the frame in
  // which the requests began.
  const auto firstLoad = std::find_if(ev.begin(), ev.end(), [](const auto& e) { return e["op"] == "load_rewarded"; });
  // Both iterators are dereferenced next, so a missing event must end the test here.
  ASSERT_TRUE(readyAt != ev.end() && firstLoad != ev.end());
  EXPECT_EQ((*firstLoad)["frame"].get<int>(), (*readyAt)["frame"].get<int>() + 1);
  // Banners 1 and 2 show themselves once loaded; the large rectangle is hidden as it loads.
  EXPECT_EQ(server->visibleBanners().size(), 2u);
  EXPECT_TRUE(m.isBigBannerLoaded);
  EXPECT_TRUE(m.isRewardedAdLoaded);
}

TEST_F(AdCallsTest, TestModeUsesThePublishedTestUnitsAndTheSecondaryTestMode) {
  for (const bool test : {false, true}) {
    SCOPED_TRACE(test ? "test ads" : "live ads");
    // The trace belongs to the fixture, not to one pass, so it is emptied before each pass to keep
    // the earlier units out of the list.
    trace.clear();
    AdCalls& m = start({}, {}, test);
    m.initializeSDK();
    frames(60);
    std::vector<std::string> units;
    // Collects the unit of each load request in order; create, show and answer events carry units
    // too but do not start with "load_", except for failures.
    for (const auto& e : events("adsdk"))
      if (e.contains("unit") && e["op"].get<std::string>().starts_with("load_")) units.push_back(e["unit"]);
    const std::string i = test ? ads::kTestInterstitialUnit : "", b = test ? ads::kTestBannerUnit : "",
                      r = test ? ads::kTestRewardedUnit : "";
    // In test mode the three interstitial slots share one unit and so do the two banner kinds,
    // hence i three times and b twice. The live list has no ban-2, because start leaves TwoBanners
    // off. The empty strings above are not used in the live pass.
    const Lines expected = test ? Lines{r, i, i, i, b, b} : Lines{"rew", "int-1", "int-2", "int-3", "ban-1", "mrec"};
    EXPECT_EQ(units, expected);
    for (const auto& e : events("adsdk")) {
      if (e["network"] == "secondary" && e["op"] == "initialize") {
        // The trace holds the flag as text, so it is compared with a word and not with a bool.
        EXPECT_EQ(e["test_mode"], test ? "true" : "false");
      }
    }
    TearDown();
  }
}

TEST_F(AdCallsTest, WithAdsOffNothingIsInitialisedOrShown) {
  AdCalls& m = start({}, {{"removeads", 1}});
  m.initializeSDK();
  m.showInterstitial();
  m.showBigBanner();
  m.hideBigBanner();
  m.showNimboInterstitial();
  // Gives a late request or answer time to appear, so that an empty trace means nothing was asked
  // for.
  frames(60);
  EXPECT_TRUE(events("adsdk").empty());
  EXPECT_TRUE(logs().empty());
  // The banner operations carry no ads-off test, but a network that was never started fills nothing.
  m.ShowBanner();
  frames(60);
  EXPECT_EQ(sdk(), (Lines{"create_banner ban-1", "load_banner ban-1", "load_failed ban-1"}));
  EXPECT_TRUE(server->visibleBanners().empty());
}

// The rotation: slots in the order 1, 2, 3, an empty slot passed over; the secondary network and
// the renewal of all three slots only when no slot could show. Slots are made unshowable by
// letting their ads expire, empty by failing their loads.
TEST_F(AdCallsTest, TheInterstitialRotation) {
  // Settings are strings of the form key@unit=value, or key=value for every unit. An expired slot
  // is destroyed before its new load, while an empty one is only loaded; that is why the last two
  // cases expect different primary lists.
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    Lines primary;  // primary network operations of the show
    Lines log;
  } cases[] = {
      {"slot 1 showable is shown, though 2 and 3 are loaded too", {}, {"show_interstitial int-1"}, {}},
      {"slots 1 and 2 unshowable, slot 3 shown, nothing renewed",
       {"expiry@int-1=0.2", "expiry@int-2=0.2"},
       {"show_interstitial int-3"},
       {}},
      {"an empty slot 1 is passed over", {"error@int-1=no_fill"}, {"show_interstitial int-2"}, {}},
      {"none showable, the secondary network down: load it, renew all three",
       {"expiry=0.2", "secondary_init=fail"},
       {"destroy int-1", "load_interstitial int-1", "destroy int-2", "load_interstitial int-2", "destroy int-3",
        "load_interstitial int-3"},
       {"No Interstital was Loaded", "Loading the interstitial ad1.", "Loading the interstitial ad2.",
        "Loading the interstitial ad3.", "Primary not Loaded"}},
      {"all slots empty, the secondary network serves and all three are renewed",
       {"fill@int-1=0", "fill@int-2=0", "fill@int-3=0"},
       {"load_interstitial int-1", "load_interstitial int-2", "load_interstitial int-3"},
       {"Loading the interstitial ad1.", "Loading the interstitial ad2.", "Loading the interstitial ad3.",
        "Primary not Loaded", "NimboAds OnNimboAdsShowStart"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ads::HouseAdSettings s;
    // set answers a setting it accepts with an empty string; stopping here keeps a mistyped one
    // from running the case with default behaviour.
    for (const std::string& kv : c.settings) ASSERT_EQ(s.set(kv), "");
    // The 60 frames inside ready outlast an expiry of 0.2, so those ads have loaded and expired
    // again by the time of the show.
    AdCalls& m = ready(s);
    m.showInterstitial();
    // Kept short on purpose: the lists end with the load requests, and more frames would add the
    // answers to them.
    frames(2);
    EXPECT_EQ(sdk(), c.primary);
    EXPECT_EQ(logs(), c.log);
    const Lines secondary = sdk("secondary");
    // The secondary network's part is worked out from the expected log: a show-start line means it
    // showed, the "No Interstital was Loaded" line means it was only asked to load, and neither
    // means it was left alone.
    const bool viaSecondary = std::find(c.log.begin(), c.log.end(), "NimboAds OnNimboAdsShowStart") != c.log.end();
    EXPECT_EQ(secondary, viaSecondary ? Lines{"show Interstitial_Android"}
                         : count(c.log, "No Interstital was Loaded") ? Lines{"load Interstitial_Android"}
                                                                     : Lines{});
    // An ad covers the screen in the cases whose only primary operation is a show, and when the
    // secondary network serves. With none showable the list has six entries and nothing is open.
    EXPECT_EQ(rt->modal(), c.primary.size() == 1 || viaSecondary);
    TearDown();
  }
}

TEST_F(AdCallsTest, ClosingAnInterstitialReloadsItsOwnSlotOnly) {
  ads::HouseAdSettings s;
  // With slot 1 expired the show falls to slot 2, so the lists below can tell a reload of the
  // shown slot from a reload of slot 1.
  ASSERT_EQ(s.set("expiry@int-1=0.2"), "");
  AdCalls& m = ready(s);
  m.showInterstitial();
  closeAd();
  EXPECT_EQ(sdk(), (Lines{"show_interstitial int-2", "close", "destroy int-2", "load_interstitial int-2"}));
  EXPECT_EQ(logs(), (Lines{"Interstitial ad2 full screen content closed.", "Loading the interstitial ad2."}));
  // closeAd ends before the new load is answered, as the list above shows; these frames let it
  // arrive.
  frames(30);
  EXPECT_TRUE(m.interstitial2 && m.interstitial2->CanShowAd());
}

TEST_F(AdCallsTest, LoadFailuresGoToTheErrorLogAndAreNotRetried) {
  ads::HouseAdSettings s;
  ASSERT_EQ(s.set("error@int-2=network"), "");
  ASSERT_EQ(s.set("fill@rew=0"), "");
  // Uses start, because ready would clear the failures from the trace before they could be read.
  AdCalls& m = start(s);
  m.initializeSDK();
  // Twice the frames that ready allows for the first loads, so a retry would have time to show up
  // as a second "Loading the interstitial ad2." line.
  frames(120);
  const Lines l = logs();
  EXPECT_EQ(count(l, "E: interstitial ad2 failed to load an ad with error : code 2: Network error: the ad server did not answer."), 1u);
  EXPECT_EQ(count(l, "E: Rewarded ad failed to load an ad with error : code 3: No fill: no ad to show for this request."), 1u);
  EXPECT_EQ(count(l, "Loading the interstitial ad2."), 1u);
  EXPECT_FALSE(m.interstitial2);
  EXPECT_FALSE(m.isRewardedAdLoaded);
}

// Each request replaces its banner view and destroys the old one, so no view is left on
// screen that nothing refers to; RemoveBanner destroys the views and empties the fields.
TEST_F(AdCallsTest, BannerRequestsReplaceTheirViewAndRemoveBannerTakesThemAway) {
  AdCalls& m = ready();
  // This copy of the shared pointer keeps the old view alive after the mediator has replaced it,
  // so that it can still be asked whether it was destroyed.
  const std::shared_ptr<ads::BannerView> first = m.bannerView1;
  m.ShowBanner();
  frames(30);
  EXPECT_TRUE(first->destroyed());
  EXPECT_EQ(logs(), (Lines{"Banner Ad 1 Req"}));
  EXPECT_EQ(server->visibleBanners().size(), 1u);
  m.RemoveBanner();
  EXPECT_FALSE(m.bannerView1);
  EXPECT_TRUE(server->visibleBanners().empty());
  // A second call finds the fields empty and does nothing: the list below ends with a single
  // destroy_banner.
  m.RemoveBanner();
  EXPECT_EQ(sdk(), (Lines{"destroy_banner ban-1", "create_banner ban-1", "load_banner ban-1", "loaded ban-1", "destroy_banner ban-1"}));
}

TEST_F(AdCallsTest, TheLargeRectangleIsHiddenAsItLoadsAndShownOnlyAfterwards) {
  ads::HouseAdSettings s;
  ASSERT_EQ(s.set("latency@mrec=1"), "");
  AdCalls& m = start(s);
  m.initializeSDK();
  // Too few frames for the rectangle's latency of 1, so its load is still on the way.
  frames(30);
  ASSERT_FALSE(m.isBigBannerLoaded);
  m.showBigBanner();  // the loading scene asks before it has loaded: nothing
  frames(60);
  ASSERT_TRUE(m.isBigBannerLoaded);
  EXPECT_EQ(server->visibleBanners().size(), 1u) << "banner 1 only";
  m.showBigBanner();
  ASSERT_EQ(server->visibleBanners().size(), 2u);
  // The rectangle is listed after banner 1, and its width of 300 tells that entry 1 is indeed the
  // rectangle.
  EXPECT_EQ(server->visibleBanners()[1].w, 300);
  m.hideBigBanner();
  EXPECT_EQ(server->visibleBanners().size(), 1u);
  const Lines ops = sdk();
  EXPECT_EQ(count(ops, "show_banner mrec"), 1u);
  // One hide comes from the load itself and one from hideBigBanner. The single show above proves
  // that the early showBigBanner call did not reach the network.
  EXPECT_EQ(count(ops, "hide_banner mrec"), 2u);
  EXPECT_EQ(count(ops, "create_banner mrec"), 1u) << "requested once per process";
}

TEST_F(AdCallsTest, APrimaryRewardedAdRewardsAfterPlayingAndIsReloadedWhenClosed) {
  AdCalls& m = ready();
  int success = 0, fail = 0;
  m.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(logs(), (Lines{"Adcall Show Rewarded Video Called", "Primary Can Show Rewarded true"}));
  // Outlasts the rewardAfter of 2 set in start, so the reward is counted while the ad is still
  // open, before closeAd.
  frames(125);
  EXPECT_EQ(success, 1);
  closeAd();
  // The reload is requested before the closing line is logged, so the order of these last two
  // lines is part of what is checked.
  EXPECT_EQ(logs(), (Lines{"Adcall Show Rewarded Video Called", "Primary Can Show Rewarded true", "Rewarded Ad Reward Given",
                           "Loading the rewarded ad.", "Rewarded ad full screen content closed."}));
  EXPECT_EQ(fail, 0);
  // While the new load is on its way the slot is empty but the flag still says loaded: the
  // request fails and is logged.
  trace.clear();
  m.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(logs(), (Lines{"Adcall Show Rewarded Video Called", "the rewarded ad slot holds no ad", "Inside Show Rewarded Exception"}));
}

TEST_F(AdCallsTest, TheSecondaryRewardedPlacementServesWhenThePrimaryHasNone) {
  ads::HouseAdSettings s;
  ASSERT_EQ(s.set("fill@rew=0"), "");
  AdCalls& m = ready(s);
  int success = 0, fail = 0;
  m.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  closeAd();  // skipped before its end: the success action runs all the same
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(logs(), (Lines{"Adcall Show Rewarded Video Called", "Inside Nimbo Rewarded Show", "Nimbo Rewarded Show",
                           "NimboAds OnNimboAdsShowStart", "Nimbo Rew completed", "NimboAds OnNimboAdsShowComplete"}));
  // Closing the ad makes the mediator load the same placement again, which the repeat below
  // depends on.
  EXPECT_EQ(sdk("secondary"), (Lines{"show Rewarded_Android", "close", "load Rewarded_Android"}));
  // showNimboRewarded repeats the request with the stored actions.
  frames(30);
  m.showNimboRewarded();
  closeAd();
  // The first request's success action runs a second time, which shows that the actions are kept
  // after use.
  EXPECT_EQ(success, 2);
}

TEST_F(AdCallsTest, WithNeitherNetworkReadyTheFailActionRunsOrTheRequestFails) {
  ads::HouseAdSettings s;
  ASSERT_EQ(s.set("fill@rew=0"), "");
  s.secondaryInit = false;
  AdCalls& m = ready(s);
  int fail = 0;
  m.ShowRewardedAd([] {}, [&] { ++fail; });
  // No frame has run since the request, so the fail action must have been called from within
  // ShowRewardedAd itself.
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(logs(), (Lines{"Adcall Show Rewarded Video Called", "Inside Nimbo Rewarded Show", "Loading the rewarded ad.",
                           "Inside Nimbo Rewarded Failed"}));
  trace.clear();
  // With no fail action to run, the request ends in the logged exception and goes no further.
  m.ShowRewardedAd([] {}, nullptr);
  EXPECT_EQ(logs(), (Lines{"Adcall Show Rewarded Video Called", "Inside Nimbo Rewarded Show",
                           "no fail action is set for the rewarded ad", "Inside Show Rewarded Exception"}));
  // The first request did ask for a new rewarded load; the trace was cleared after it, so the
  // count covers only the second request.
  EXPECT_EQ(count(sdk(), "load_rewarded rew"), 0u) << "the failed request loads nothing";
}

TEST_F(AdCallsTest, TheSecondaryInterstitialShowsDirectlyWhenInitialised) {
  // ready has also loaded the primary slots, yet the log below has no line from them: this call
  // goes round the rotation.
  AdCalls& m = ready();
  m.showNimboInterstitial();
  closeAd();
  EXPECT_EQ(logs(), (Lines{"Showing Nimbo Ad: game-7", "NimboAds OnNimboAdsShowStart", "Nimbo Int completed",
                           "NimboAds OnNimboAdsShowComplete"}));
  EXPECT_EQ(sdk("secondary"), (Lines{"show Interstitial_Android", "close", "load Interstitial_Android"}));
}

TEST_F(AdCallsTest, ASecondMediatorDestroysItselfAndTheFirstStaysRegistered) {
  AdCalls& first = start();
  EXPECT_EQ(AdCalls::instance, &first);
  EXPECT_EQ(AdMediator::instance(), &first);
  // A second object with its own mediator; the frame that follows starts it, and it must remove
  // itself and leave the first registered.
  rt->AddComponent<AdCalls>(rt->createObject("AdCalls"));
  frames(1);
  int mediators = 0;
  rt->forEachObject([&](GameObject& o) { mediators += o.getComponent<AdCalls>() ? 1 : 0; });
  EXPECT_EQ(mediators, 1);
  EXPECT_EQ(AdCalls::instance, &first);
  EXPECT_EQ(AdMediator::instance(), &first);
  // Called by hand so that the registrations can be checked once the runtime and its mediator are
  // gone; first must not be used after this.
  TearDown();
  EXPECT_EQ(AdCalls::instance, nullptr);
  EXPECT_EQ(AdMediator::instance(), nullptr);
}

}  // namespace
}  // namespace lr::test
