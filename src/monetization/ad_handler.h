// The ad facade: the one door through which game code asks for advertising. Every operation
// is static, takes no arguments (bar the consent flag) and returns nothing; each call writes
// one "ad" trace event named after the operation, then applies the ads-off flag where the
// operation has a flag test and forwards to the registered mediator, if any.
#pragma once

#include <string>

namespace lr::game {

// Process-wide ad settings.
struct GameConstants {
  GameConstants() = delete;
  // Key of the persistent ads-off flag; 1 means ads are off.
  static inline const std::string removeAds = "removeads";
  // Set by the first initializeSDK of the process and never reset: ads initialise once.
  static inline bool firstTimeCheck = false;
};

// What the facade asks of the live ad mediator. The mediator registers itself when it comes
// up and unregisters when it goes; with none registered the facade forwards nothing.
class AdMediator {
 public:
  virtual ~AdMediator() = default;

  virtual void initializeSDK() = 0;
  virtual void ShowBanner() = 0;
  virtual void RemoveBanner() = 0;
  virtual void showInterstitial() = 0;
  virtual void showBigBanner() = 0;
  virtual void hideBigBanner() = 0;

  static AdMediator* instance() { return instance_; }
  static void registerMediator(AdMediator& m) { instance_ = &m; }
  // Clears the registration only when `m` is the registered mediator.
  static void unregisterMediator(AdMediator& m) {
    if (instance_ == &m) instance_ = nullptr;
  }

 private:
  static inline AdMediator* instance_ = nullptr;
};

class OrvanAdHandler {
 public:
  OrvanAdHandler() = delete;

  // Hands the consent to the secondary network, then lets the mediator initialise the
  // networks; once per process, and never while ads are off.
  static void initializeSDK(bool consent);
  static void showBanner();
  static void hideBanner();
  // The large rectangle banner; the mediator applies the ads-off flag itself.
  static void showMREC();
  static void hideMREC();
  // One interstitial operation per kind of call site; all five behave the same.
  static void showSuccessInterstitial();
  static void showPlayButtonInterstitial();
  static void showExitInterstitial();
  static void showFailureInterstitial();
  static void showPauseInterstitial();
  static void loadRewaredVideo();
  static void showRewardedVideo();
  // Start-up hook of the facade, and its application-quitting handler: quitting needs no
  // ad work, so both only record the call.
  static void RunOnStart();
  static void Quit();
};

}  // namespace lr::game
