// The primary ad network's layer: initialisation, interstitial and rewarded ads, banner views.
// Every operation writes an "adsdk" trace event (network "primary"); answers and
// notifications come from the house-ad server at the start of a later frame, on the main
// thread. Loads before the network has reported ready fail with "not_initialized".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_types.h"

namespace lr::ads {

struct FullScreenAd;

// The network's published test units, for builds that must not count real impressions.
inline constexpr const char* kTestInterstitialUnit = "hs-unit-test/interstitial-0001";
inline constexpr const char* kTestBannerUnit = "hs-unit-test/banner-0001";
inline constexpr const char* kTestRewardedUnit = "hs-unit-test/rewarded-0001";

class PrimaryAds {
 public:
  PrimaryAds() = delete;
  // Starts the network; `ready` is called once it is, at the start of a later frame (as
  // the network's own notification, not as part of the game's frame).
  static void Initialize(std::function<void()> ready);
  // Runs `action` at the start of the next frame.
  static void RunOnMainThread(std::function<void()> action);
};

// What interstitial and rewarded ads share: one load gives one ad that can be shown once.
class FullScreenAdBase {
 public:
  // Not yet shown, not destroyed and not expired.
  bool CanShowAd() const;
  void Destroy();
  // After the ad's full-screen content has been closed (the start of the next frame).
  std::function<void()> OnAdFullScreenContentClosed;
  const std::string& unitId() const { return unit_; }

 protected:
  FullScreenAdBase(std::string unit, int creative, double loadedAt) : unit_(std::move(unit)), creative_(creative), loadedAt_(loadedAt) {}
  bool beginShow(const char* op);
  // Puts the ad on screen; its closed notification keeps `self` alive until delivered.
  void present(FullScreenAd ad, std::shared_ptr<FullScreenAdBase> self);
  std::string unit_;
  int creative_;
  double loadedAt_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class InterstitialAd : public FullScreenAdBase, public std::enable_shared_from_this<InterstitialAd> {
 public:
  // Exactly one of `ad` and `error` is set.
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, const AdError* error)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback done);
  void Show();

  InterstitialAd(std::string unit, int creative, double loadedAt) : FullScreenAdBase(std::move(unit), creative, loadedAt) {}
};

struct Reward {
  std::string Type = "reward";
  double Amount = 1;
};

class RewardedAd : public FullScreenAdBase, public std::enable_shared_from_this<RewardedAd> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, const AdError* error)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback done);
  // `earned` runs once the ad has played to its end, before it is closed.
  void Show(std::function<void(Reward)> earned);

  RewardedAd(std::string unit, int creative, double loadedAt) : FullScreenAdBase(std::move(unit), creative, loadedAt) {}
};

// A banner view: made with std::make_shared, so that a load's answer finds it. It is
// displayed once loaded unless hidden, until destroyed; a view that is let go without
// Destroy stays on screen.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string unit, AdSize size, AdPosition position);
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  // After a load has filled the view (the start of a later frame).
  std::function<void()> OnBannerAdLoaded;
  const std::string& unitId() const { return unit_; }
  bool destroyed() const { return destroyed_; }

 private:
  std::string unit_;
  int id_ = 0;  // the server's banner; 0 without a server
  bool destroyed_ = false;
};

}  // namespace lr::ads
