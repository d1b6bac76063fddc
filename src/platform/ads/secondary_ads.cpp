/*
 * Turns each ad call into a trace record plus work queued on the current HouseAdServer, and does
 * nothing when no server is installed. Readiness and the list of loaded placements live on the
 * server, so the static methods share them through it. Results come after a delay: Initialize has
 * to take effect before Load asks for its answer, and a load has to be delivered before Show can
 * use it up.
 */
#include "platform/ads/secondary_ads.h"

#include <algorithm>

#include "platform/ads/house_ads.h"

namespace lr::ads {

namespace {

constexpr Network kNet = Network::Secondary;

// Delivers `f(listener)` after `delay` seconds, if the listener still lives then.
template <class L, class F>
void notify(HouseAdServer& s, float delay, L* listener, F f) {
  if (!listener) return;
  // The closure holds its own share of the alive flag, so the flag can still be read after the
  // listener is destroyed; the raw pointer is used only once the flag says true.
  s.later(delay, [alive = listener->alive(), listener, f = std::move(f)] {
    if (*alive) f(*listener);
  });
}

bool isRewardedPlacement(const std::string& placement) { return placement.find("Rewarded") != std::string::npos; }

}  // namespace

void SecondaryAds::SetMetaData(const MetaData& meta) {
  HouseAdServer* s = HouseAdServer::current();
  if (!s) return;
  std::string entries;
  // Entries are joined in the order they were set, so a=true then b=false gives "a=true,b=false";
  // no entries give an empty text.
  for (const auto& [key, value] : meta.entries()) entries += (entries.empty() ? "" : ",") + key + "=" + (value ? "true" : "false");
  s->record(kNet, "set_metadata", "category", meta.category(), "entries", entries);
}

void SecondaryAds::Initialize(const std::string& gameId, bool testMode, InitializationListener* listener) {
  HouseAdServer* s = HouseAdServer::current();
  if (!s) return;
  s->record(kNet, "initialize", "game_id", gameId, "test_mode", testMode ? "true" : "false");
  // The outcome is fixed at the call, and only its effect waits for the latency.
  const bool ok = s->settings().secondaryInit && !gameId.empty();
  s->later(s->settings().latency, [s, ok] {
    // A success sticks: a later call with an empty gameId reports failure but leaves the network
    // ready.
    s->secondaryReady = s->secondaryReady || ok;
    s->record(kNet, ok ? "ready" : "initialize_failed");
  });
  // The listener hears it in the same delivery, just after the network's own state changed.
  notify(*s, s->settings().latency, listener, [ok, gameId](InitializationListener& l) {
    if (ok)
      l.OnInitializationComplete();
    else
      l.OnInitializationFailed(gameId.empty() ? InitializationError::InvalidArgument : InitializationError::InternalError,
                               gameId.empty() ? "no game identifier" : "the ad server refused the game");
  });
}

bool SecondaryAds::IsInitialized() {
  const HouseAdServer* s = HouseAdServer::current();
  return s && s->secondaryReady;
}

void SecondaryAds::Load(const std::string& placement, LoadListener* listener) {
  HouseAdServer* s = HouseAdServer::current();
  if (!s) return;
  s->record(kNet, "load", "placement", placement);
  // The answer is taken now, with the readiness of this moment, so a Load issued before
  // Initialize's delay has passed is answered as not ready even if its own delivery falls later.
  const std::optional<AdError> error = s->answer(placement, s->secondaryReady);
  s->later(s->settings().latencyFor(placement), [s, placement, error] {
    if (error) {
      s->record(kNet, "load_failed", "placement", placement, "error", error->toString());
      return;
    }
    s->record(kNet, "loaded", "placement", placement);
    auto& loaded = s->secondaryLoaded;
    // A placement loaded twice is listed once, so two loads still allow only one Show.
    if (std::find(loaded.begin(), loaded.end(), placement) == loaded.end()) loaded.push_back(placement);
  });
  notify(*s, s->settings().latencyFor(placement), listener, [placement, error](LoadListener& l) {
    if (!error) {
      l.OnAdLoaded(placement);
      return;
    }
    // Codes 1 to 4 have their own kinds, for example 3 becomes NoFill; any other code becomes
    // InternalError.
    const LoadError kind = error->code == 4   ? LoadError::InitializeFailed
                           : error->code == 3 ? LoadError::NoFill
                           : error->code == 2 ? LoadError::Timeout
                           : error->code == 1 ? LoadError::InvalidArgument
                                              : LoadError::InternalError;
    l.OnFailedToLoad(placement, kind, error->message);
  });
}

void SecondaryAds::Show(const std::string& placement, ShowListener* listener) {
  HouseAdServer* s = HouseAdServer::current();
  if (!s) return;
  s->record(kNet, "show", "placement", placement);
  auto& loaded = s->secondaryLoaded;
  const auto it = std::find(loaded.begin(), loaded.end(), placement);
  // Capturing by reference works because fail runs only inside this call; the queued closure
  // copies placement, and message points at a string literal.
  auto fail = [&](ShowError e, const char* message) {
    s->record(kNet, "show_refused", "placement", placement);
    notify(*s, 0, listener, [placement, e, message](ShowListener& l) { l.OnShowFailure(placement, e, message); });
  };
  // The first failing check decides the error, so an uninitialised network reports NotInitialized
  // even when nothing has loaded. Each refusal returns before the erase, so a placement refused
  // with AlreadyShowing stays loaded for another try.
  if (!s->secondaryReady) return fail(ShowError::NotInitialized, "the network is not initialised");
  if (it == loaded.end()) return fail(ShowError::NotReady, "the placement has not loaded");
  if (s->fullScreenShowing()) return fail(ShowError::AlreadyShowing, "another ad is showing");
  loaded.erase(it);
  const bool rewarded = isRewardedPlacement(placement);
  FullScreenAd ad;
  ad.network = kNet;
  ad.rewarded = rewarded;
  ad.creative = s->fullScreenCreative();
  if (listener) {
    // An ordinary ad counts as Completed however it closes; a rewarded one needs earned, else it
    // is Skipped.
    ad.closed = [listener, alive = listener->alive(), placement, rewarded](bool earned) {
      if (*alive)
        listener->OnShowComplete(placement, !rewarded || earned ? ShowCompletionState::Completed : ShowCompletionState::Skipped);
    };
    ad.clicked = [listener, alive = listener->alive(), placement] {
      if (*alive) listener->OnShowClick(placement);
    };
  }
  s->showFullScreen(std::move(ad));
  notify(*s, 0, listener, [placement](ShowListener& l) { l.OnShowStart(placement); });
}

}  // namespace lr::ads
