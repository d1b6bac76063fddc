// The ad mediator: the one component that talks to the two ad networks. It sits on a
// persistent object of the main menu, registers itself as the single mediator, initialises
// both networks when the facade asks, requests the primary network's ads once that network
// is ready, and answers the facade: banners, the large rectangle banner, interstitials from
// whichever source has one. It is also the secondary network's listener. Almost every step
// writes a line to the log; load failures go to the error log.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "monetization/ad_handler.h"
#include "platform/ads/primary_ads.h"
#include "platform/ads/secondary_ads.h"
#include "platform/scene/behaviour.h"

namespace lr::game {

// Size of banners 1 and 2.
enum class AdSizes { Banner = 0, SmartBanner = 1 };

class AdCalls : public Behaviour,
                public AdMediator,
                public ads::InitializationListener,
                public ads::LoadListener,
                public ads::ShowListener {
  LR_COMPONENT(AdCalls)
 public:
  static inline AdCalls* instance = nullptr;

  std::shared_ptr<ads::InterstitialAd> interstitial1, interstitial2, interstitial3;
  std::shared_ptr<ads::BannerView> bannerView1, bannerView2;
  std::shared_ptr<ads::BannerView> BigBannerView;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  std::string NimboIdAndroid;
  std::string myRewPlacementId = "Rewarded_Android";
  std::string myIntPlacementId = "Interstitial_Android";
  std::string Primary_Interstitial_Android, Primary_Interstitial2_Android, Primary_Interstitial3_Android;
  std::string Primary_Banner_Android1, Primary_Banner_Android2;
  std::string Primary_Big_Banner_Android;
  std::string Primary_Rewarded_Android;
  AdSizes _bannerType = AdSizes::Banner;
  ads::AdPosition _bannerPosition1 = ads::AdPosition::Top, _bannerPosition2 = ads::AdPosition::Bottom;
  bool TestAds = false;
  bool TwoBanners = false;
  bool isRewardedAdLoaded = false;
  bool isBigBannerLoaded = false;
  std::function<void()> successAction, failAction;

  void awake() override;  // registration
  void start() override;  // test mode
  void onDestroy() override;
  void onApplicationQuit() override;

  // --- what the facade calls ---
  void initializeSDK() override;
  void ShowBanner() override;
  void RemoveBanner() override;
  void showInterstitial() override;
  void showBigBanner() override;
  void hideBigBanner() override;

  void RequestInterstitial1();
  void RequestInterstitial2();
  void RequestInterstitial3();
  void CreateAndLoadRewardedAd();
  void RequestBanner1();
  void RequestBanner2();
  void RequestBigBanner();
  void BigBannerAdLoaded();
  void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
  void loadNimboInterstitial();
  void loadNimboRewarded();
  void showNimboInterstitial();
  void showNimboRewarded();

  // --- the secondary network's notifications ---
  void OnInitializationComplete() override;
  void OnInitializationFailed(ads::InitializationError error, const std::string& message) override;
  void OnAdLoaded(const std::string& placement) override;
  void OnFailedToLoad(const std::string& placement, ads::LoadError error, const std::string& message) override;
  void OnShowFailure(const std::string& placement, ads::ShowError error, const std::string& message) override;
  void OnShowStart(const std::string& placement) override;
  void OnShowClick(const std::string& placement) override;
  void OnShowComplete(const std::string& placement, ads::ShowCompletionState state) override;

 private:
  bool adsOff() const;
  void primaryReady();
  void requestInterstitial(int slot);
  void requestBanner(int which);
  // Runs `work` under the failure guard: a failure ends it, and its description is logged.
  template <class F>
  bool guarded(F&& work);
  // Wraps a network callback so that it does nothing once this mediator is gone.
  template <class F>
  auto whileAlive(F f);

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace lr::game
