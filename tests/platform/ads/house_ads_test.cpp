// The house-ad server and the two networks' layers over it: settings, answer timing, fill
// and errors, banners on screen, full-screen ads that hold the game until closed.
#include "platform/ads/house_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/runner.h"
#include "platform/ads/primary_ads.h"
#include "platform/ads/secondary_ads.h"
#include "platform/scene/field_codec.h"
#include "support/runtime_fixture.h"

namespace lr::test {
namespace {

using ads::HouseAdServer;
using ads::HouseAdSettings;

// ---------------------------------------------------------------- settings

TEST(HouseAdSettings, TakesEachSettingAndNamesWhatIsWrong) {
  // One setting as typed and the exact text set() must return for it. The accepted rows include
  // the ends of ranges (latency 0, close_after 5) and the refused ones lie just outside (1.5, -1,
  // 6). An @ names a unit, which close_after does not take.
  struct Case {
    const char* setting;
    const char* error;  // empty: taken
  } cases[] = {
      {"fill=0.5", ""},
      {"latency=0", ""},
      {"error=network", ""},
      {"error=none", ""},
      {"expiry=30", ""},
      {"close_after=5", ""},
      {"reward_after=2", ""},
      {"secondary_init=fail", ""},
      {"fill@hs-unit-lr/banner-1=0", ""},
      {"error@Rewarded_Android=no_fill", ""},
      {"fill=1.5", "fill: expected a number from 0 to 1, got \"1.5\""},
      {"latency=-1", "latency: expected a number from 0 to 60, got \"-1\""},
      {"latency=soon", "latency: expected a number from 0 to 60, got \"soon\""},
      {"close_after=6", "close_after: expected a number from 0 to 5, got \"6\""},
      {"error=broken", "error: expected none, internal, invalid_request, network, no_fill or not_initialized, got \"broken\""},
      {"secondary_init=maybe", "secondary_init: expected ok or fail, got \"maybe\""},
      {"close_after@x=1", "unknown setting \"close_after@x\""},
      {"fill@=1", "fill: no unit after @"},
      {"speed=3", "unknown setting \"speed\""},
      {"fill", "expected KEY=VALUE, got \"fill\""},
  };
  for (const Case& c : cases) {
    // New settings for each row, so that no row can lean on what an earlier one stored.
    HouseAdSettings s;
    EXPECT_EQ(s.set(c.setting), c.error) << c.setting;
  }
}

// A unit's own value wins, then the server-wide one, then the default. Here u1 has no fill of its
// own and gets 0.25, while u2 has no latency anywhere and gets the default 0.3.
TEST(HouseAdSettings, UnitSettingsOverrideTheServerWideOnes) {
  HouseAdSettings s;
  ASSERT_EQ(s.read("# a comment\n\nfill=0.25\nlatency@u1=2\nerror@u2=network\n", "ads.txt"), "");
  EXPECT_FLOAT_EQ(s.fillFor("u1"), 0.25f);
  EXPECT_FLOAT_EQ(s.latencyFor("u1"), 2);
  EXPECT_FLOAT_EQ(s.latencyFor("u2"), 0.3f);
  EXPECT_EQ(s.errorFor("u2"), "network");
  EXPECT_EQ(s.errorFor("u1"), "");
  // The line number in the message counts from 1: the first line is good, the second is the one
  // named.
  EXPECT_EQ(s.read("fill=1\nlatency=x\n", "ads.txt"), "ads.txt:2: latency: expected a number from 0 to 60, got \"x\"");
}

// The option may be repeated, and its values are kept in the order given. A bad value already
// fails in parseOptions(), with the option's name put before the message that the settings
// themselves give.
TEST(HouseAdSettings, RunnerOptionIsCheckedWhenParsed) {
  const ParsedOptions ok = parseOptions({"--headless", "--adnet", "fill=0.5", "--adnet", "latency=1"});
  ASSERT_TRUE(ok.options) << ok.error;
  EXPECT_EQ(ok.options->adnet, (std::vector<std::string>{"fill=0.5", "latency=1"}));
  EXPECT_EQ(parseOptions({"--adnet", "fill=3"}).error, "--adnet: fill: expected a number from 0 to 1, got \"3\"");
}

// ---------------------------------------------------------------- the server on a runtime

// A component that counts the presses it gets, to see where the pointer goes.
class PressCounter : public Behaviour {
  LR_COMPONENT(PressCounter)
 public:
  int presses = 0;
  void onPointerDown() override { ++presses; }
};
// The description is built at the first call and lives until the program ends, so every caller
// gets a reference to the same object.
const ClassInfo& PressCounter::info() {
  static const ClassInfo ci = ClassBuilder<PressCounter>("PressCounter").build();
  return ci;
}

class HouseAdsTest : public RuntimeFixture {
 protected:
  // The component class is registered before the runtime is made, and the server comes last
  // because it is built on that runtime. Tests that run several rounds call TearDown() before
  // calling this again.
  void start(HouseAdSettings settings = {}, bool familyMode = true) {
    classes.add(PressCounter::info());
    RuntimeConfig config;
    config.familyMode = familyMode;
    makeRuntime(std::move(config));
    server = std::make_unique<HouseAdServer>(*rt, std::move(settings));
  }
  // The server was built on the runtime, so it goes first. Some tests call this themselves between
  // rounds and the framework calls it once more at the end; resetting an empty pointer does
  // nothing.
  void TearDown() override {
    server.reset();
    rt.reset();
  }
  // With the default latency of 0.3 s the answer comes after 18 frames, so 30 are enough. A test
  // that sets a latency above half a second cannot use this helper.
  void readyPrimary() {
    ads::PrimaryAds::Initialize([] {});
    frames(30);
    ASSERT_TRUE(server->primaryReady);
  }
  // Reads the calls and answers of one network back from the trace, in the order they were
  // written, so a test can compare a whole session with one list.
  std::vector<std::string> ops(const char* network) const {
    std::vector<std::string> out;
    for (const auto& e : events("adsdk"))
      if (e["network"] == network) out.push_back(e["op"].get<std::string>());
    return out;
  }
  // Presses and releases the pointer at a screen point over two frames.
  void tapScreen(Vec2 p) {
    host.inputState().pointer = p;
    // The press and the release each need a frame of their own, since the input state is only
    // looked at when a frame runs.
    host.inputState().pointerDown = true;
    frames(1);
    host.inputState().pointerDown = false;
    frames(1);
  }
  // The rectangle's x and y are its lower left corner, so half the size is added: a button 64 wide
  // has its centre 32 to the right of x.
  Vec2 closeCentre() const {
    const HouseAdServer::Rect r = HouseAdServer::closeButton();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // Returns null when the load fails. The callback writes into a local variable, so the answer has
  // to arrive within these 30 frames, before the function returns.
  std::shared_ptr<ads::InterstitialAd> loadInterstitial(const std::string& unit) {
    std::shared_ptr<ads::InterstitialAd> out;
    ads::InterstitialAd::Load(unit, {}, [&out](std::shared_ptr<ads::InterstitialAd> ad, const ads::AdError*) { out = ad; });
    frames(30);
    return out;
  }

  std::unique_ptr<HouseAdServer> server;
};

// Latency is turned into whole frames, with one frame as the least: 0 s gives 1, 0.3 s gives 18
// and 1 s gives 60. The 81 frames run here cover the longest.
TEST_F(HouseAdsTest, AnswersComeInALaterFrameAfterTheLatency) {
  for (const float latency : {0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(latency);
    HouseAdSettings s;
    s.latency = latency;
    trace.clear();
    start(s);
    uint64_t readyFrame = 0;
    // Taken before the call, as the frame that asks; the callback notes the frame that answers,
    // and the test is about the distance between them.
    const uint64_t asked = rt->frame();
    ads::PrimaryAds::Initialize([&] { readyFrame = rt->frame(); });
    frames(1);
    // A `readyFrame` of 0 means the callback has not run yet.
    EXPECT_EQ(readyFrame, latency == 0 ? asked + 1 : 0u) << "never in the frame that asked";
    frames(80);
    EXPECT_EQ(readyFrame, asked + std::max<uint64_t>(1, static_cast<uint64_t>(std::lround(latency * 60))));
    TearDown();
  }
}

// Units are given their own faults by name, while "full" and "early" have none. "early" therefore
// fails for one reason only: it is asked for before Initialize.
TEST_F(HouseAdsTest, LoadsFailBeforeTheNetworkIsReadyAndFollowFillAndErrors) {
  HouseAdSettings s;
  ASSERT_EQ(s.set("error@broken=network"), "");
  ASSERT_EQ(s.set("fill@empty=0"), "");
  ASSERT_EQ(s.set("fill@half=0.5"), "");
  start(s);
  std::vector<std::string> answers;
  auto load = [&](const std::string& unit) {
    // The error is looked at only when there is no ad.
    ads::InterstitialAd::Load(unit, {}, [&answers](std::shared_ptr<ads::InterstitialAd> ad, const ads::AdError* e) {
      answers.push_back(ad ? "ad" : e->toString());
    });
  };
  // This request is answered too, with an error, and its answer stays the first in the list.
  load("early");
  frames(30);
  readyPrimary();
  // The answers are expected in the order of the requests, since all three wait equally long.
  for (const char* unit : {"full", "broken", "empty"}) load(unit);
  frames(30);
  EXPECT_EQ(answers, (std::vector<std::string>{"code 4: The ad network is not initialised.", "ad",
                                               "code 2: Network error: the ad server did not answer.",
                                               "code 3: No fill: no ad to show for this request."}));
  answers.clear();
  // At a fill of 0.5 about 20 of the 40 requests get an ad. The bounds accept 11 to 29, wide
  // enough for chance but not for a fill of 0 or 1.
  for (int i = 0; i < 40; ++i) load("half");
  frames(30);
  const auto filled = std::count(answers.begin(), answers.end(), "ad");
  EXPECT_GT(filled, 10);
  EXPECT_LT(filled, 30);
}

TEST_F(HouseAdsTest, BannersSitAtTheirPositionAndSizeOnceLoadedUntilDestroyed) {
  start();
  readyPrimary();
  using P = ads::AdPosition;
  // Rectangles are in a screen of 1024 x 640 with y going up. A banner of 320 x 50 at the top is
  // centred at x = (1024 - 320) / 2 = 352 and sits at y = 640 - 50 = 590; the large rectangle in
  // the centre is at (362, 195). The smart banner takes the full width.
  struct Case {
    P position;
    ads::AdSize size;
    HouseAdServer::Rect rect;
  } cases[] = {
      {P::Top, ads::AdSize::Banner(), {352, 590, 320, 50}},
      {P::Bottom, ads::AdSize::Banner(), {352, 0, 320, 50}},
      {P::TopLeft, ads::AdSize::Banner(), {0, 590, 320, 50}},
      {P::TopRight, ads::AdSize::Banner(), {704, 590, 320, 50}},
      {P::BottomLeft, ads::AdSize::MediumRectangle(), {0, 0, 300, 250}},
      {P::BottomRight, ads::AdSize::MediumRectangle(), {724, 0, 300, 250}},
      {P::Center, ads::AdSize::MediumRectangle(), {362, 195, 300, 250}},
      {P::Top, ads::AdSize::SmartBanner(), {0, 590, 1024, 50}},
      {P::Bottom, ads::AdSize::SmartBanner(), {0, 0, 1024, 50}},
  };
  for (const Case& c : cases) {
    auto view = std::make_shared<ads::BannerView>("b", c.size, c.position);
    view->LoadAd({});
    EXPECT_TRUE(server->visibleBanners().empty()) << "shown only once loaded";
    // Two frames more than the 18 of the default latency.
    frames(20);
    const auto shown = server->visibleBanners();
    ASSERT_EQ(shown.size(), 1u);
    // Compared as one list, so that a failure prints all four numbers.
    EXPECT_EQ(std::vector<float>({shown[0].x, shown[0].y, shown[0].w, shown[0].h}),
              std::vector<float>({c.rect.x, c.rect.y, c.rect.w, c.rect.h}))
        << ads::kAdPositionNames[static_cast<int>(c.position)];
    view->Hide();
    EXPECT_TRUE(server->visibleBanners().empty());
    // Hiding keeps the loaded ad: it is back at once, without another load or even a frame.
    view->Show();
    EXPECT_EQ(server->visibleBanners().size(), 1u);
    // The next row expects exactly one banner, so this one has to go first.
    view->Destroy();
    EXPECT_TRUE(server->visibleBanners().empty());
  }
  // A view let go without Destroy stays on screen: nothing can take it away any more.
  {
    auto view = std::make_shared<ads::BannerView>("b", ads::AdSize::Banner(), P::Top);
    // The last pointer to the view goes at the closing brace, while the load is still unanswered;
    // the banner must appear all the same.
    view->LoadAd({});
  }
  frames(20);
  EXPECT_EQ(server->visibleBanners().size(), 1u);
}

TEST_F(HouseAdsTest, AFullScreenAdHoldsTheGameAndTakesThePointerUntilClosed) {
  HouseAdSettings s;
  s.closeAfter = 2;
  start(s, false);  // the plain picture: the ad, then its close button on top
  readyPrimary();
  // A box right behind the close button, so that any press the ad lets through lands on it and is
  // counted.
  GameObject& under = box("under", rt->camera().ScreenToWorldPoint({closeCentre().x, closeCentre().y, 0}), {2, 2});
  auto& counter = rt->AddComponent<PressCounter>(under);
  frames(1);
  std::shared_ptr<ads::InterstitialAd> ad = loadInterstitial("u");
  ASSERT_TRUE(ad && ad->CanShowAd());
  int closed = 0;
  ad->OnAdFullScreenContentClosed = [&] { ++closed; };
  // The trace marks the start of the hold here, which the frame count near the end of the test is
  // measured from.
  ad->Show();
  EXPECT_FALSE(ad->CanShowAd()) << "an ad shows once";
  frames(1);
  ASSERT_TRUE(rt->modal());
  const double pausedAt = rt->time();
  // The pointer reaches the ad only; before the close button works, tapping it does nothing.
  tapScreen(closeCentre());
  EXPECT_EQ(counter.presses, 0);
  EXPECT_TRUE(server->fullScreenShowing());
  // With the frame after Show and the two of the tap this makes 121, just past the 120 frames of
  // the 2 s wait.
  frames(118);
  EXPECT_TRUE(server->closeWorks());
  EXPECT_DOUBLE_EQ(rt->time(), pausedAt) << "game time stands still";
  // The ad is drawn over everything the scene draws.
  ASSERT_GE(rt->drawList().items.size(), 2u);
  EXPECT_EQ(*rt->drawList().items.back().image, "art/ads/close.png");
  EXPECT_EQ(*rt->drawList().items[rt->drawList().items.size() - 2].image, "art/ads/full_thanks.png");
  // The tap that closes the ad belongs to the ad as well: the box behind it still counts no press.
  tapScreen(closeCentre());
  EXPECT_FALSE(rt->modal());
  EXPECT_EQ(counter.presses, 0);
  EXPECT_EQ(closed, 0);
  frames(1);
  EXPECT_EQ(closed, 1) << "the closed notification comes at the next frame's start";
  EXPECT_GT(rt->time(), pausedAt);
  const auto modal = events("modal");
  ASSERT_EQ(modal.size(), 2u);
  // The frames run from Show to the end of the closing tap: 1 + 2 + 118 + 2 = 123.
  EXPECT_EQ(modal[1]["frame"].get<int>() - modal[0]["frame"].get<int>(), 123);
  // Afterwards the scene has the pointer again.
  tapScreen(closeCentre());
  EXPECT_EQ(counter.presses, 1);
}

// Two ways for a loaded ad to become unusable, expiry and Destroy. Show on such an ad must leave
// the game running and write a single show_refused to the trace.
TEST_F(HouseAdsTest, ExpiredAdsCannotBeShownAndARefusedShowChangesNothing) {
  HouseAdSettings s;
  ASSERT_EQ(s.set("expiry@old=1"), "");
  start(s);
  readyPrimary();
  auto old = loadInterstitial("old");
  auto fresh = loadInterstitial("fresh");
  // The answer for "old" came at frame 18 of its 30, so by now its age is 12 + 30 + 60 = 102
  // frames, or 1.7 s, beyond its expiry of 1 s. "fresh" has the default expiry.
  frames(60);
  EXPECT_FALSE(old->CanShowAd());
  EXPECT_TRUE(fresh->CanShowAd());
  old->Show();
  EXPECT_FALSE(rt->modal());
  fresh->Destroy();
  EXPECT_FALSE(fresh->CanShowAd());
  const auto o = ops("primary");
  EXPECT_EQ(std::count(o.begin(), o.end(), "show_refused"), 1);
}

// The close button works after 60 frames and the reward is due after 180, which leaves a stretch
// in which the ad can be closed without one.
TEST_F(HouseAdsTest, ARewardedAdRewardsOnlyWhenPlayedToItsEnd) {
  HouseAdSettings s;
  s.closeAfter = 1;
  s.rewardAfter = 3;
  start(s);
  readyPrimary();
  for (const bool watch : {false, true}) {
    SCOPED_TRACE(watch ? "watched" : "skipped");
    std::shared_ptr<ads::RewardedAd> ad;
    // Each round loads its own ad, because an ad shows once.
    ads::RewardedAd::Load("r", {}, [&](std::shared_ptr<ads::RewardedAd> a, const ads::AdError*) { ad = a; });
    frames(30);
    ASSERT_TRUE(ad);
    int rewards = 0;
    ad->Show([&](ads::Reward) { ++rewards; });
    // 185 frames go past the reward at 180. 65 are past the close button's 60, and the two frames
    // of the tap still end long before the reward.
    frames(watch ? 185 : 65);
    EXPECT_EQ(rewards, watch ? 1 : 0);
    tapScreen(closeCentre());
    EXPECT_FALSE(rt->modal());
    // Closing neither gives the reward a second time nor makes up for a skipped ending.
    EXPECT_EQ(rewards, watch ? 1 : 0);
  }
}

// One object listens for initialisation, loads and shows, and writes everything it hears into a
// single list, so the order between the three kinds can be checked as well.
class Listener : public ads::InitializationListener, public ads::LoadListener, public ads::ShowListener {
 public:
  std::vector<std::string> heard;
  void OnInitializationComplete() override { heard.push_back("init"); }
  void OnInitializationFailed(ads::InitializationError, const std::string&) override { heard.push_back("init failed"); }
  void OnAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
  void OnFailedToLoad(const std::string& p, ads::LoadError, const std::string&) override { heard.push_back("load failed " + p); }
  void OnShowFailure(const std::string& p, ads::ShowError, const std::string&) override { heard.push_back("show failed " + p); }
  void OnShowStart(const std::string& p) override { heard.push_back("start " + p); }
  void OnShowClick(const std::string& p) override { heard.push_back("click " + p); }
  void OnShowComplete(const std::string& p, ads::ShowCompletionState s) override {
    // Any state other than Completed is written as skipped.
    heard.push_back("complete " + p + (s == ads::ShowCompletionState::Completed ? " completed" : " skipped"));
  }
};

TEST_F(HouseAdsTest, SecondaryPlacementsLoadShowAndReportToTheirListener) {
  HouseAdSettings s;
  s.closeAfter = 1;
  start(s);
  Listener l;
  // Asked before Initialize: the refusal is reported to the listener like any other failed show.
  ads::SecondaryAds::Show("Interstitial_Android", &l);
  ads::SecondaryAds::Initialize("game", true, &l);
  EXPECT_FALSE(ads::SecondaryAds::IsInitialized());
  frames(30);
  EXPECT_TRUE(ads::SecondaryAds::IsInitialized());
  // Now the network is up but the placement has no ad, which is refused in the same way.
  ads::SecondaryAds::Show("Interstitial_Android", &l);  // not loaded yet
  ads::SecondaryAds::Load("Interstitial_Android", &l);
  ads::SecondaryAds::Load("Rewarded_Android", &l);
  frames(30);
  ads::SecondaryAds::Show("Rewarded_Android", &l);
  frames(2);
  tapScreen({500, 300});  // on the creative
  // With the two frames after Show and the two of the tap this makes 64, past the 60 after which
  // the close button works.
  frames(60);
  tapScreen(closeCentre());  // before the end: skipped
  // One more frame, so that the notification of the closing can reach the listener.
  frames(1);
  EXPECT_EQ(l.heard, (std::vector<std::string>{"show failed Interstitial_Android", "init", "show failed Interstitial_Android",
                                               "loaded Interstitial_Android", "loaded Rewarded_Android", "start Rewarded_Android",
                                               "click Rewarded_Android", "complete Rewarded_Android skipped"}));
  // The trace holds the calls as well as the answers: each refused show leaves two entries, and
  // both loads are written before the first of them is answered.
  EXPECT_EQ(ops("secondary"), (std::vector<std::string>{"show", "show_refused", "initialize", "ready", "show", "show_refused",
                                                        "load", "load", "loaded", "loaded", "show", "click", "close"}));
}

TEST_F(HouseAdsTest, NotificationsNeverReachADestroyedListener) {
  start();
  auto l = std::make_unique<Listener>();
  // The network gets a plain pointer, which does not keep the listener alive; it is destroyed
  // while the answer is still on its way. The network must come up regardless.
  ads::SecondaryAds::Initialize("game", false, l.get());
  l.reset();
  frames(30);  // under the sanitizers a delivery to the dead listener would be caught here
  EXPECT_TRUE(ads::SecondaryAds::IsInitialized());
}

TEST_F(HouseAdsTest, AFailedInitialisationLeavesTheNetworkDown) {
  HouseAdSettings s;
  s.secondaryInit = false;
  start(s);
  Listener l;
  ads::SecondaryAds::Initialize("game", false, &l);
  // Each call gets its own answer, so two calls give two failures in the list.
  ads::SecondaryAds::Initialize("", false, &l);
  frames(30);
  EXPECT_FALSE(ads::SecondaryAds::IsInitialized());
  EXPECT_EQ(l.heard, (std::vector<std::string>{"init failed", "init failed"}));
}

// ---------------------------------------------------------------- what the overlay draws

// A creative's picture, not the close button's.
bool isCreative(const DrawItem& it) {
  // Shapes and texts have no image, so the pointer is tested first. Leaving out names with "close"
  // drops the plain button, the large one and its ring together.
  return it.image && it.image->starts_with("art/ads/") && it.image->find("close") == std::string::npos;
}

// The kinds of creative drawn in the last frame ("banner", "mrec", "full", "smart"), in drawing order.
std::vector<std::string> creativeKinds(const Runtime& rt) {
  std::vector<std::string> out;
  // "art/ads/" is 8 characters long and the kind runs from there to the first underscore: in
  // "art/ads/full_thanks.png" that is at 12, so 12 - 8 = 4 characters give "full".
  for (const DrawItem& it : rt.drawList().items)
    if (isCreative(it)) out.push_back(it.image->substr(8, it.image->find('_') - 8));
  return out;
}

struct Box {
  float x0, y0, x1, y1;
};
// Holds for upright items only: it takes the origin as the lower left corner and uses just the x
// of one axis and the y of the other.
Box boxOf(const DrawItem& it) {
  return {it.origin.x, it.origin.y, it.origin.x + it.axisX.x, it.origin.y + it.axisY.y};
}

// The views as the networks see them do not change with the display: the same calls, the
// same answers, in both modes; in family mode only one of them is drawn at a time.
TEST_F(HouseAdsTest, InFamilyModeOneAdIsDrawnAtATimeAndTheBannerComesBackAfterTheOthers) {
  using Kinds = std::vector<std::string>;
  // Index 0 is family mode, 1 the plain one.
  std::vector<std::string> opsByMode[2];
  for (const bool family : {true, false}) {
    SCOPED_TRACE(family ? "family mode" : "plain");
    // Otherwise the second round's list would begin with the calls of the first.
    trace.clear();
    HouseAdSettings s;
    s.closeAfter = 1;
    start(s, family);
    readyPrimary();
    auto top = std::make_shared<ads::BannerView>("top", ads::AdSize::Banner(), ads::AdPosition::Top);
    auto mrec = std::make_shared<ads::BannerView>("mrec", ads::AdSize::MediumRectangle(), ads::AdPosition::BottomLeft);
    top->LoadAd({});
    mrec->LoadAd({});
    frames(20);
    // Both are loaded, but the large rectangle stays hidden until its step, so the steps begin
    // with the banner alone.
    mrec->Hide();
    // Loaded ahead, so that the step that shows it needs no waiting.
    std::shared_ptr<ads::InterstitialAd> ad = loadInterstitial("full");
    ASSERT_TRUE(ad);
    // What to do, then the kinds expected on screen in each mode. The steps build on one another,
    // so their order matters: each begins with what the one before left on screen.
    struct Step {
      const char* what;
      std::function<void()> act;
      Kinds family, plain;
    } steps[] = {
        {"the banner alone", [] {}, {"banner"}, {"banner"}},
        {"the large rectangle up", [&] { mrec->Show(); }, {"mrec"}, {"banner", "mrec"}},
        {"the large rectangle gone", [&] { mrec->Hide(); }, {"banner"}, {"banner"}},
        {"a panel covers the screen", [&] { rt->coverScreen(true); }, {}, {"banner"}},
        {"the panel gone", [&] { rt->coverScreen(false); }, {"banner"}, {"banner"}},
        {"a full-screen ad", [&] { ad->Show(); }, {"full"}, {"banner", "full"}},
        {"the full-screen ad closed", [&] { frames(70); tapScreen(closeCentre()); }, {"banner"}, {"banner"}},
    };
    for (const Step& step : steps) {
      step.act();
      // The draw list is made by a frame, so an action shows in it only after the next one.
      frames(1);
      EXPECT_EQ(creativeKinds(*rt), family ? step.family : step.plain) << step.what;
      // In family mode there is one badge for each creative drawn, none while the panel covers the
      // screen; in plain mode there is none at all.
      const auto badges = std::count_if(rt->drawList().items.begin(), rt->drawList().items.end(),
                                        [](const DrawItem& it) { return it.text && *it.text == "Ad"; });
      EXPECT_EQ(static_cast<size_t>(badges), family ? step.family.size() : 0u) << step.what;
    }
    EXPECT_FALSE(rt->modal());
    EXPECT_EQ(server->visibleBanners().size(), 1u) << "the banner view itself was never hidden";
    opsByMode[family ? 0 : 1] = ops("primary");
    TearDown();
  }
  EXPECT_EQ(opsByMode[0], opsByMode[1]);
}

// Every kind of placement, each of its creatives in turn: the "Ad" badge in the top-left
// corner of the creative, and a frame whose edges are the creative's, in a colour that no
// picture or scene of the game uses.
TEST_F(HouseAdsTest, InFamilyModeEveryCreativeCarriesTheBadgeOnItsFrame) {
  HouseAdSettings s;
  // The close button works at once, so the full-screen ads below can be closed after a single
  // frame.
  s.closeAfter = 0;
  start(s);
  readyPrimary();
  auto expectMarked = [&](const std::string& what) {
    SCOPED_TRACE(what);
    const auto& items = rt->drawList().items;
    const auto creative = std::find_if(items.begin(), items.end(), isCreative);
    ASSERT_NE(creative, items.end());
    const Box c = boxOf(*creative);
    // Starts inside out, so the first piece found sets all four sides.
    Box frame{1e9f, 1e9f, -1e9f, -1e9f};
    int frameItems = 0;
    for (auto it = creative + 1; it != items.end(); ++it) {
      // Only plain shapes in the frame's colour count. Their common box is compared with the
      // creative's, so a frame that falls short of an edge or sticks out over it fails.
      if (it->image || !(it->shapeColor == HouseAdServer::kFrameColor)) continue;
      const Box b = boxOf(*it);
      frame = {std::min(frame.x0, b.x0), std::min(frame.y0, b.y0), std::max(frame.x1, b.x1), std::max(frame.y1, b.y1)};
      ++frameItems;
    }
    EXPECT_GE(frameItems, 5) << "four edges and the badge";
    EXPECT_NEAR(frame.x0, c.x0, 1e-4f);
    EXPECT_NEAR(frame.y0, c.y0, 1e-4f);
    EXPECT_NEAR(frame.x1, c.x1, 1e-4f);
    EXPECT_NEAR(frame.y1, c.y1, 1e-4f);
    const auto badge = std::find_if(creative, items.end(), [](const DrawItem& it) { return it.text && *it.text == "Ad"; });
    ASSERT_NE(badge, items.end());
    EXPECT_GT(badge->origin.x, c.x0);
    // The limit is one world unit or half the creative, whichever is less, so on a narrow creative
    // the badge must still be in the left half.
    EXPECT_LT(badge->origin.x, c.x0 + std::min(1.0f, (c.x1 - c.x0) / 2)) << "in the top-left corner";
    EXPECT_LT(badge->origin.y, c.y1);
    EXPECT_GT(badge->origin.y, c.y1 - std::min(1.0f, (c.y1 - c.y0) / 2));
    EXPECT_GE(badge->axisY.y, 0.16f) << "a badge a grown-up can read";
  };
  using P = ads::AdPosition;
  const struct {
    const char* kind;
    ads::AdSize size;
    P position;
  } banners[] = {{"banner", ads::AdSize::Banner(), P::Top},
                 {"smart banner", ads::AdSize::SmartBanner(), P::Bottom},
                 {"large rectangle", ads::AdSize::MediumRectangle(), P::BottomLeft}};
  for (const auto& b : banners)
    for (int creative = 0; creative < 2; ++creative) {
      // The loop's number is only a label; it is the new load that brings the next creative.
      auto view = std::make_shared<ads::BannerView>("b", b.size, b.position);
      view->LoadAd({});
      frames(20);
      expectMarked(std::string(b.kind) + " " + std::to_string(creative));
      // The search takes the first creative in the draw list, so the old one must be gone before
      // the next is loaded.
      view->Destroy();
    }
  for (int creative = 0; creative < 2; ++creative) {
    std::shared_ptr<ads::InterstitialAd> ad = loadInterstitial("i");
    ASSERT_TRUE(ad);
    ad->Show();
    frames(1);
    expectMarked("full-screen " + std::to_string(creative));
    tapScreen(closeCentre());
    ASSERT_FALSE(rt->modal());
  }

  // Room for the #, six digits and the closing zero. Each channel goes from 0..1 to 0..255 with
  // rounding, so 0.5 becomes 128, written 80.
  char hex[8];
  const Color f = HouseAdServer::kFrameColor;
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(std::lround(f.r * 255)),
                static_cast<int>(std::lround(f.g * 255)), static_cast<int>(std::lround(f.b * 255)));
  namespace fs = std::filesystem;
  const fs::path assets = fs::path(LR_TEST_DATA_DIR) / ".." / ".." / "assets";
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(assets)) {
    // The two kinds of text file in which a colour could be written this way.
    if (!e.is_regular_file() || (e.path().extension() != ".svg" && e.path().extension() != ".json")) continue;
    std::ifstream in(e.path());
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The colour was printed with small letters, so the text is brought to the same form; #AB and
    // #ab must both be found.
    std::transform(text.begin(), text.end(), text.begin(), [](char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(text.find(hex), std::string::npos) << e.path() << " uses the ads' frame colour " << hex;
    ++files;
  }
  // A wrong folder or an empty one would otherwise pass without anything having been looked at.
  EXPECT_GT(files, 50);
}

// The close button a child's finger and a parent's eye find: at least 1 world unit, drawn in
// full from the ad's first frame where the players aim, with a ring that fills until the
// button works.
TEST_F(HouseAdsTest, InFamilyModeTheCloseButtonIsWholeFromTheFirstFrameAndItsRingFillsUntilItWorks) {
  HouseAdSettings s;
  s.closeAfter = 2;
  start(s);
  readyPrimary();
  std::shared_ptr<ads::InterstitialAd> ad = loadInterstitial("i");
  ASSERT_TRUE(ad);
  ad->Show();
  // The pointer leads into the current draw list, so it is looked up afresh after every stretch of
  // frames.
  auto find = [&](const char* image) -> const DrawItem* {
    for (const DrawItem& it : rt->drawList().items)
      if (it.image && *it.image == image) return &it;
    return nullptr;
  };
  const HouseAdServer::Rect r = HouseAdServer::closeButton();
  const Vec3 corner = rt->camera().ScreenToWorldPoint({r.x, r.y, 0});
  // `frames` counts on from the row before, so the rows stand at frames 1, 60, 119, 120 and 150.
  // The wait is 2 s or 120 frames and the ring shows the part that has passed: 60 / 120 = 0.5. At
  // 119 the button must still refuse, at 120 it works, and after that the ring stays full.
  struct Moment {
    int frames;
    float ring;
    bool works;
  } moments[] = {{1, 1 / 120.0f, false}, {59, 0.5f, false}, {59, 119 / 120.0f, false}, {1, 1, true}, {30, 1, true}};
  for (const Moment& m : moments) {
    frames(m.frames);
    SCOPED_TRACE(m.ring);
    const DrawItem* button = find("art/ads/close_large.png");
    const DrawItem* ring = find("art/ads/close_ring.png");
    ASSERT_TRUE(button && ring);
    EXPECT_GE(button->axisX.x, 1.0f);
    EXPECT_GE(button->axisY.y, 1.0f);
    // Fully opaque in the rows where it does not work yet, too: only the ring tells the two states
    // apart.
    EXPECT_EQ(button->tint.a, 1.0f);
    EXPECT_NEAR(button->origin.x, corner.x, 1e-4f) << "drawn where closeButton() says";
    EXPECT_NEAR(button->origin.y, corner.y, 1e-4f);
    EXPECT_NEAR(ring->fill, m.ring, 1e-3f);
    EXPECT_EQ(ring->fillMethod, 2);
    EXPECT_EQ(server->closeWorks(), m.works);
  }
  // The larger button must not reach past the right or upper edge of the screen.
  EXPECT_LE(r.x + r.w, Camera::kDesignWidth);
  EXPECT_LE(r.y + r.h, Camera::kDesignHeight);
  tapScreen(closeCentre());
  EXPECT_FALSE(rt->modal());
  TearDown();
  start(s, false);
  EXPECT_EQ(HouseAdServer::closeButton().w, 64) << "the plain button as it was";
}

}  // namespace
}  // namespace lr::test
