/*
 * Turns the game's static ad calls into trace lines, ads-off checks and calls on whichever
 * mediator is registered. A request flows from record() through adsOff(), where the operation
 * tests it, to forward(), which does nothing while no mediator exists. initializeSDK is the one
 * operation with memory: the process-wide firstTimeCheck lets only its first call do any work, and
 * consent is handed over before the networks start.
 */
#include "monetization/ad_handler.h"

#include <string_view>

#include "platform/ads/secondary_ads.h"
#include "platform/scene/runtime.h"

namespace lr::game {

namespace {

void record(std::string_view op) {
  if (Runtime* rt = Runtime::current()) rt->trace().event("ad").str("op", op);
}

// Without a runtime there are no preferences to read, so ads then count as on.
bool adsOff() {
  Runtime* rt = Runtime::current();
  return rt && rt->prefs().GetInt(GameConstants::removeAds, 0) == 1;
}

void forward(void (AdMediator::*op)()) {
  if (AdMediator* m = AdMediator::instance()) (m->*op)();
}

// The secondary network's consent metadata: category "gdpr", entry "consent". The facade's
// own trace line records the handover whether or not a network layer is running.
void handOverConsent(bool consent) {
  if (Runtime* rt = Runtime::current())
    rt->trace().event("ad_metadata").str("category", "gdpr").str("key", "consent").boolean("value", consent);
  ads::MetaData gdpr("gdpr");
  gdpr.Set("consent", consent);
  ads::SecondaryAds::SetMetaData(gdpr);
}

// The trace line comes before the flag test, so a request suppressed by ads-off is still recorded.
void interstitial(std::string_view op) {
  record(op);
  if (adsOff()) return;
  forward(&AdMediator::showInterstitial);
}

}  // namespace

void OrvanAdHandler::initializeSDK(bool consent) {
  record("initializeSDK");
  if (adsOff()) {
    // Ads-off also uses up the single initialisation: clearing the flag later in the same process
    // does not start the networks.
    GameConstants::firstTimeCheck = true;
    return;
  }
  if (GameConstants::firstTimeCheck) return;
  GameConstants::firstTimeCheck = true;
  // Consent goes first, so that the secondary network already has it when the mediator initialises
  // it.
  handOverConsent(consent);
  forward(&AdMediator::initializeSDK);
}

void OrvanAdHandler::showBanner() {
  record("showBanner");
  forward(&AdMediator::ShowBanner);
}

void OrvanAdHandler::hideBanner() {
  record("hideBanner");
  forward(&AdMediator::RemoveBanner);
}

void OrvanAdHandler::showMREC() {
  record("showMREC");
  forward(&AdMediator::showBigBanner);
}

void OrvanAdHandler::hideMREC() {
  record("hideMREC");
  forward(&AdMediator::hideBigBanner);
}

void OrvanAdHandler::showSuccessInterstitial() { interstitial("showSuccessInterstitial"); }
void OrvanAdHandler::showPlayButtonInterstitial() { interstitial("showPlayButtonInterstitial"); }
void OrvanAdHandler::showExitInterstitial() { interstitial("showExitInterstitial"); }
void OrvanAdHandler::showFailureInterstitial() { interstitial("showFailureInterstitial"); }
void OrvanAdHandler::showPauseInterstitial() { interstitial("showPauseInterstitial"); }

void OrvanAdHandler::loadRewaredVideo() { record("loadRewaredVideo"); }
void OrvanAdHandler::showRewardedVideo() { record("showRewardedVideo"); }
// The start-up hook and the quitting notification carry no ad work, so they leave no "ad" line.
void OrvanAdHandler::RunOnStart() {
  if (Runtime* rt = Runtime::current()) rt->onQuitting(&OrvanAdHandler::Quit);
}
void OrvanAdHandler::Quit() {}

}  // namespace lr::game
