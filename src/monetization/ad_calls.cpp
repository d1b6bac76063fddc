/*
 * Loads and shows interstitial, rewarded and banner ads from a primary network, with a secondary
 * one as the fallback for the full-screen kinds. initializeSDK starts both; the primary's ready
 * notice leads to the first requests, and the secondary reports back through the On... methods.
 * Loads finish later, in callbacks that fill the slots the show methods look at, and a closed
 * primary ad requests its own replacement. Callbacks handed to the primary are wrapped in
 * whileAlive, so they do nothing once the component has gone. The success action stored by
 * ShowRewardedAd is run by whichever network reports the reward.
 */
#include "monetization/ad_calls.h"

#include <stdexcept>

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"

namespace lr {

// Scene values of the banner settings: the names or the numbers of the values.
template <>
struct FieldCodec<game::AdSizes> {
  static constexpr const char* type = "AdSizes";
  static void load(game::AdSizes& out, const nlohmann::json& j, FieldContext&) {
    // Matching is exact and case-sensitive: "SmartBanner" and 1 give the same value, while
    // "banner" or 2 reach the throw and leave `out` as it was.
    if (j == "Banner" || j == 0)
      out = game::AdSizes::Banner;
    else if (j == "SmartBanner" || j == 1)
      out = game::AdSizes::SmartBanner;
    else
      throw FieldError{"expected \"Banner\" or \"SmartBanner\""};
  }
};

template <>
struct FieldCodec<ads::AdPosition> {
  static constexpr const char* type = "AdPosition";
  static void load(ads::AdPosition& out, const nlohmann::json& j, FieldContext&) {
    // The index in kAdPositionNames doubles as the enum's value, so the table has to stay in the
    // enum's order. A name gives the index where it is found; the number 2 matches at i = 2 and
    // becomes the enum value 2. A number past the end of the table, or a negative one, matches
    // nothing and throws.
    for (int i = 0; i < static_cast<int>(std::size(ads::kAdPositionNames)); ++i)
      if (j == ads::kAdPositionNames[i] || j == i) {
        out = static_cast<ads::AdPosition>(i);
        return;
      }
    throw FieldError{"expected top, bottom, top_left, top_right, bottom_left, bottom_right or center"};
  }
};

}  // namespace lr

namespace lr::game {

using ads::AdRequest;
using ads::PrimaryAds;
using ads::SecondaryAds;

namespace {

// A failure inside a guarded operation; its text is the line the guard logs.
struct AdFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

// The description is built once, on the first call, and later calls return the same object. The
// FieldCodec specialisations stand above this function because C++ wants them declared before the
// first use that would instantiate them.
const ClassInfo& AdCalls::info() {
  static const ClassInfo ci = ClassBuilder<AdCalls>("AdCalls")
                                  .field("NimboIdAndroid", &AdCalls::NimboIdAndroid)
                                  .field("myRewPlacementId", &AdCalls::myRewPlacementId)
                                  .field("myIntPlacementId", &AdCalls::myIntPlacementId)
                                  .field("Primary_Interstitial_Android", &AdCalls::Primary_Interstitial_Android)
                                  .field("Primary_Interstitial2_Android", &AdCalls::Primary_Interstitial2_Android)
                                  .field("Primary_Interstitial3_Android", &AdCalls::Primary_Interstitial3_Android)
                                  .field("Primary_Banner_Android1", &AdCalls::Primary_Banner_Android1)
                                  .field("Primary_Banner_Android2", &AdCalls::Primary_Banner_Android2)
                                  .field("Primary_Big_Banner_Android", &AdCalls::Primary_Big_Banner_Android)
                                  .field("Primary_Rewarded_Android", &AdCalls::Primary_Rewarded_Android)
                                  .field("_bannerType", &AdCalls::_bannerType)
                                  .field("_bannerPosition1", &AdCalls::_bannerPosition1)
                                  .field("_bannerPosition2", &AdCalls::_bannerPosition2)
                                  .field("TestAds", &AdCalls::TestAds)
                                  .field("TwoBanners", &AdCalls::TwoBanners)
                                  .method("initializeSDK", &AdCalls::initializeSDK)
                                  .method("ShowBanner", &AdCalls::ShowBanner)
                                  .method("RemoveBanner", &AdCalls::RemoveBanner)
                                  .method("showInterstitial", &AdCalls::showInterstitial)
                                  .method("showBigBanner", &AdCalls::showBigBanner)
                                  .method("hideBigBanner", &AdCalls::hideBigBanner)
                                  .method("RequestInterstitial1", &AdCalls::RequestInterstitial1)
                                  .method("RequestInterstitial2", &AdCalls::RequestInterstitial2)
                                  .method("RequestInterstitial3", &AdCalls::RequestInterstitial3)
                                  .method("CreateAndLoadRewardedAd", &AdCalls::CreateAndLoadRewardedAd)
                                  .method("RequestBanner1", &AdCalls::RequestBanner1)
                                  .method("RequestBanner2", &AdCalls::RequestBanner2)
                                  .method("RequestBigBanner", &AdCalls::RequestBigBanner)
                                  .method("BigBannerAdLoaded", &AdCalls::BigBannerAdLoaded)
                                  .method("loadNimboInterstitial", &AdCalls::loadNimboInterstitial)
                                  .method("loadNimboRewarded", &AdCalls::loadNimboRewarded)
                                  .method("showNimboInterstitial", &AdCalls::showNimboInterstitial)
                                  .method("showNimboRewarded", &AdCalls::showNimboRewarded)
                                  .build();
  return ci;
}

// Runs `work` and turns a std::exception into a log line and a false result, so an ad failure does
// not reach the caller. An early return inside `work` still counts as success. Callbacks that
// `work` registers and that fire after it has returned are outside this try.
template <class F>
bool AdCalls::guarded(F&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    rt().info(e.what());
    return false;
  }
}

// Wraps `f` for a network that may call back after the component is destroyed. The wrapper keeps
// only a weak_ptr to life_, which does not prolong the component's life; once life_ has expired
// the call is dropped before `f` can touch its captured `this`. Arguments are forwarded as they
// come, so the same wrapper serves callbacks with no argument and the load callbacks with two.
template <class F>
auto AdCalls::whileAlive(F f) {
  return [life = std::weak_ptr<int>(life_), f = std::move(f)](auto&&... args) mutable {
    if (!life.expired()) f(std::forward<decltype(args)>(args)...);
  };
}

// Read from the preferences on every call, so a change counts from the next check on. A missing
// key reads as 0, and any value other than 1 leaves ads on.
bool AdCalls::adsOff() const { return rt().prefs().GetInt(GameConstants::removeAds, 0) == 1; }

// ---------------------------------------------------------------- lifecycle

void AdCalls::awake() {
  rt().DontDestroyOnLoad(gameObject());
  // The first component to wake keeps the role. A later one, for example from a scene loaded
  // again, destroys its own object and returns before registering, so the mediator stays the
  // first.
  if (instance) {
    rt().Destroy(gameObject());
    return;
  }
  instance = this;
  registerMediator(*this);
}

void AdCalls::start() {
  // The ids are read at the time of each request, so the test units apply to requests made after
  // this has run. Only the primary network's ids are swapped; the secondary is told about test
  // mode through the TestAds argument in initializeSDK.
  if (!TestAds) return;
  Primary_Interstitial_Android = Primary_Interstitial2_Android = Primary_Interstitial3_Android = ads::kTestInterstitialUnit;
  Primary_Banner_Android1 = Primary_Banner_Android2 = Primary_Big_Banner_Android = ads::kTestBannerUnit;
  Primary_Rewarded_Android = ads::kTestRewardedUnit;
}

// The registration is let go with the component, so a later runtime of the process (tests
// run many) starts with none.
void AdCalls::onDestroy() {
  // A duplicate turned away in awake also ends up here, and must not clear the registration that
  // belongs to the first component.
  if (instance != this) return;
  instance = nullptr;
  unregisterMediator(*this);
}

// Quitting releases the registration early; if the component is destroyed afterwards, onDestroy
// finds `instance` null and returns.
void AdCalls::onApplicationQuit() { onDestroy(); }

// ---------------------------------------------------------------- initialisation

void AdCalls::initializeSDK() {
  // With ads removed neither network is started, so none of the requests in primaryReady follow
  // from here.
  if (adsOff()) return;
  // The readiness notification comes from the network, not from the game's frame: hop back.
  PrimaryAds::Initialize(whileAlive([this] { PrimaryAds::RunOnMainThread(whileAlive([this] { primaryReady(); })); }));
  // Passing `this` makes the component the listener: OnInitializationComplete then loads both
  // placements.
  SecondaryAds::Initialize(NimboIdAndroid, TestAds, this);
}

void AdCalls::primaryReady() {
  // Requested ahead of the adsOff test because the player chooses to watch rewarded ads; the
  // interstitials and banners below depend on that setting.
  CreateAndLoadRewardedAd();
  if (adsOff()) return;
  RequestInterstitial1();
  RequestInterstitial2();
  RequestInterstitial3();
  RequestBanner1();
  RequestBigBanner();
  if (TwoBanners) RequestBanner2();
}

// ---------------------------------------------------------------- interstitials

void AdCalls::RequestInterstitial1() { requestInterstitial(1); }
void AdCalls::RequestInterstitial2() { requestInterstitial(2); }
void AdCalls::RequestInterstitial3() { requestInterstitial(3); }

// Empties slot `n` and loads a new ad for it. With n = 2 that is interstitial2, the unit
// Primary_Interstitial2_Android and log lines saying "ad2"; any value other than 1 or 2 means the
// third slot.
void AdCalls::requestInterstitial(int n) {
  std::shared_ptr<ads::InterstitialAd>& slot = n == 1 ? interstitial1 : n == 2 ? interstitial2 : interstitial3;
  const std::string& unit = n == 1   ? Primary_Interstitial_Android
                            : n == 2 ? Primary_Interstitial2_Android
                                     : Primary_Interstitial3_Android;
  const std::string num = std::to_string(n);
  if (slot) {
    slot->Destroy();
    slot.reset();
  }
  rt().info("Loading the interstitial ad" + num + ".");
  // The callback captures `n` and picks the slot again when the ad arrives, since the local
  // references `slot` and `unit` end with this call.
  ads::InterstitialAd::Load(unit, AdRequest{}, whileAlive([this, n, num](std::shared_ptr<ads::InterstitialAd> ad, const ads::AdError* error) {
    // A missing ad counts as a failure even without an error object, hence the "no ad" text. The
    // slot stays empty and nothing is retried here; showInterstitial requests all three again when
    // none of them can show.
    if (!ad || error) {
      rt().error("interstitial ad" + num + " failed to load an ad with error : " + (error ? error->toString() : "no ad"));
      return;
    }
    rt().info("Interstitial ad" + num + " loaded with response : ");
    (n == 1 ? interstitial1 : n == 2 ? interstitial2 : interstitial3) = ad;
    // Closing the ad reloads the same slot, which destroys the ad just shown and leaves the other
    // two slots alone.
    ad->OnAdFullScreenContentClosed = whileAlive([this, n, num] {
      rt().info("Interstitial ad" + num + " full screen content closed.");
      requestInterstitial(n);
    });
  }));
}

void AdCalls::showInterstitial() {
  if (adsOff()) return;
  guarded([&] {
    // Slots in the order 1, 2, 3; an empty one (not loaded yet, or failed) is passed over.
    for (std::shared_ptr<ads::InterstitialAd>* slot : {&interstitial1, &interstitial2, &interstitial3})
      if (*slot && (*slot)->CanShowAd()) {
        (*slot)->Show();
        // Leaves only the lambda, skipping the fallback and the reloads below. With slot 1 empty
        // and 2 and 3 ready, slot 2 is shown and 3 is kept for a later call.
        return;
      }
    if (SecondaryAds::IsInitialized()) {
      SecondaryAds::Show(myIntPlacementId, this);
    } else {
      rt().info("No Interstital was Loaded");
      loadNimboInterstitial();
    }
    // Reached when no primary slot could show. Each request first destroys what its slot holds, so
    // an ad that is present but cannot be shown is replaced too.
    RequestInterstitial1();
    RequestInterstitial2();
    RequestInterstitial3();
    rt().info("Primary not Loaded");
  });
}

// ---------------------------------------------------------------- rewarded

void AdCalls::CreateAndLoadRewardedAd() {
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
  }
  rt().info("Loading the rewarded ad.");
  ads::RewardedAd::Load(Primary_Rewarded_Android, AdRequest{},
                        whileAlive([this](std::shared_ptr<ads::RewardedAd> ad, const ads::AdError* error) {
                          if (!ad || error) {
                            rt().error("Rewarded ad failed to load an ad with error : " + (error ? error->toString() : "no ad"));
                            isRewardedAdLoaded = false;
                            return;
                          }
                          rt().info("Rewarded ad loaded with response : ");
                          rewardedAd = ad;
                          isRewardedAdLoaded = true;
                          // Set on each loaded ad, so closing one starts loading the next and the
                          // chain goes on without a call from the game.
                          ad->OnAdFullScreenContentClosed = whileAlive([this] {
                            CreateAndLoadRewardedAd();
                            rt().info("Rewarded ad full screen content closed.");
                          });
                        }));
}

// Tries the primary's ad, then the secondary network, and runs the fail action when neither is
// available. The actions are kept in members because the reward arrives after this call has
// returned, from the callback below or from OnShowComplete.
void AdCalls::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
  successAction = std::move(Success);
  failAction = std::move(Fail);
  const bool ok = guarded([&] {
    rt().info("Adcall Show Rewarded Video Called");
    if (isRewardedAdLoaded) {
      if (!rewardedAd) throw AdFailure("the rewarded ad slot holds no ad");
      if (rewardedAd->CanShowAd()) {
        // successAction is looked up when the reward comes, not captured here, so it is the one
        // from the latest call. An empty action is allowed and skipped.
        rewardedAd->Show(whileAlive([this](ads::Reward) {
          if (successAction) successAction();
          rt().info("Rewarded Ad Reward Given");
        }));
        rt().info("Primary Can Show Rewarded true");
      }
      return;
    }
    rt().info("Inside Nimbo Rewarded Show");
    if (SecondaryAds::IsInitialized()) {
      SecondaryAds::Show(myRewPlacementId, this);
      rt().info("Nimbo Rewarded Show");
      return;
    }
    // The throw ends in guarded, which logs its text and returns false, so the line after the
    // guard is logged as well. The reload below is then not requested.
    if (!failAction) throw AdFailure("no fail action is set for the rewarded ad");
    failAction();
    CreateAndLoadRewardedAd();
    rt().info("Inside Nimbo Rewarded Failed");
  });
  if (!ok) rt().info("Inside Show Rewarded Exception");
}

// Repeats the last request with its stored actions. They are passed by value, so the members are
// copied before ShowRewardedAd assigns to them.
void AdCalls::showNimboRewarded() { ShowRewardedAd(successAction, failAction); }

// ---------------------------------------------------------------- banners

void AdCalls::RequestBanner1() { requestBanner(1); }
void AdCalls::RequestBanner2() { requestBanner(2); }

// A new view replaces the old one, which is destroyed first: a view nothing refers to any
// more could never be taken off the screen.
void AdCalls::requestBanner(int which) {
  std::shared_ptr<ads::BannerView>& view = which == 1 ? bannerView1 : bannerView2;
  rt().info(which == 1 ? "Banner Ad 1 Req" : "Banner Ad 2 Req");
  if (view) view->Destroy();
  // Any type other than SmartBanner gives the standard banner size; both banners share this
  // setting but have their own unit and position.
  const ads::AdSize size = _bannerType == AdSizes::SmartBanner ? ads::AdSize::SmartBanner() : ads::AdSize::Banner();
  view = std::make_shared<ads::BannerView>(which == 1 ? Primary_Banner_Android1 : Primary_Banner_Android2, size,
                                           which == 1 ? _bannerPosition1 : _bannerPosition2);
  view->LoadAd(AdRequest{});
}

// Builds new views instead of revealing old ones, so it also works after RemoveBanner has emptied
// the slots.
void AdCalls::ShowBanner() {
  RequestBanner1();
  if (TwoBanners) RequestBanner2();
}

void AdCalls::RemoveBanner() {
  guarded([&] {
    for (std::shared_ptr<ads::BannerView>* view : {&bannerView1, &bannerView2})
      if (*view) {
        (*view)->Destroy();
        // Emptying the slot makes a second RemoveBanner do nothing and keeps requestBanner from
        // destroying the same view twice.
        view->reset();
      }
  });
}

void AdCalls::RequestBigBanner() {
  rt().info("Big Banner Ad Req");
  BigBannerView = std::make_shared<ads::BannerView>(Primary_Big_Banner_Android, ads::AdSize::MediumRectangle(),
                                                    ads::AdPosition::BottomLeft);
  // The handler is attached before LoadAd so that the loaded event cannot come before anyone
  // listens.
  BigBannerView->OnBannerAdLoaded = whileAlive([this] { BigBannerAdLoaded(); });
  BigBannerView->LoadAd(AdRequest{});
}

void AdCalls::BigBannerAdLoaded() {
  rt().info("Big Banner Ad Loaded");
  // Hidden as soon as it loads, so the big banner waits off the screen until showBigBanner. The
  // flag is set after the view has been used here, which is why the show and hide methods test it
  // and not the pointer.
  BigBannerView->Hide();
  isBigBannerLoaded = true;
}

void AdCalls::showBigBanner() {
  if (!adsOff() && isBigBannerLoaded) BigBannerView->Show();
}

void AdCalls::hideBigBanner() {
  if (!adsOff() && isBigBannerLoaded) BigBannerView->Hide();
}

// ---------------------------------------------------------------- secondary network

void AdCalls::loadNimboInterstitial() { SecondaryAds::Load(myIntPlacementId, this); }
void AdCalls::loadNimboRewarded() { SecondaryAds::Load(myRewPlacementId, this); }

// Goes straight to the secondary network without trying the primary slots, and does nothing if
// that network is not initialised.
void AdCalls::showNimboInterstitial() {
  if (adsOff()) return;
  guarded([&] {
    if (!SecondaryAds::IsInitialized()) return;
    rt().info("Showing Nimbo Ad: " + NimboIdAndroid);
    SecondaryAds::Show(myIntPlacementId, this);
  });
}

void AdCalls::OnInitializationComplete() {
  loadNimboInterstitial();
  loadNimboRewarded();
  rt().info("NimboAds OnInitializationComplete");
}

void AdCalls::OnInitializationFailed(ads::InitializationError, const std::string&) {
  rt().info("NimboAds OnInitializationFailed");
}

void AdCalls::OnAdLoaded(const std::string&) { rt().info("NimboAds OnNimboAdsAdLoaded"); }

void AdCalls::OnFailedToLoad(const std::string&, ads::LoadError, const std::string&) {
  rt().info("NimboAds OnNimboAdsFailedToLoad");
}

void AdCalls::OnShowFailure(const std::string&, ads::ShowError, const std::string&) {
  rt().info("NimboAds OnNimboAdsShowFailure");
}

void AdCalls::OnShowStart(const std::string&) { rt().info("NimboAds OnNimboAdsShowStart"); }

void AdCalls::OnShowClick(const std::string&) { rt().info("NimboAds OnNimboAdsShowClick"); }

// The completion state is not looked at: a skipped rewarded placement rewards all the same.
void AdCalls::OnShowComplete(const std::string& placement, ads::ShowCompletionState) {
  // Each finished placement is loaded again for its next showing. The interstitial id is compared
  // first, and a placement matching neither id only gets the closing log line.
  if (placement == myIntPlacementId) {
    loadNimboInterstitial();
    rt().info("Nimbo Int completed");
  } else if (placement == myRewPlacementId) {
    if (successAction) successAction();
    loadNimboRewarded();
    rt().info("Nimbo Rew completed");
  }
  rt().info("NimboAds OnNimboAdsShowComplete");
}

}  // namespace lr::game
