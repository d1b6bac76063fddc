/*
 * Turns the primary network's operations into "adsdk" trace events and requests to the current
 * house-ad server. A full-screen load hands its callback a one-use ad object once the answer is
 * due; showing it passes through beginShow, which checks and marks it, and then present, which
 * gives the server the callbacks to run later. A banner view holds only the id of a banner that
 * the server keeps and draws, so the two can outlive each other.
 */
#include "platform/ads/primary_ads.h"

#include "platform/ads/house_ads.h"

namespace lr::ads {

namespace {

constexpr Network kNet = Network::Primary;

HouseAdServer* server() { return HouseAdServer::current(); }

// Loads of either full-screen kind: the answer is decided now and delivered after the latency.
template <class Ad>
void loadFullScreen(const char* op, const std::string& unit, typename Ad::LoadCallback done) {
  HouseAdServer* s = server();
  if (!s) return;
  s->record(kNet, op, "unit", unit);
  // Readiness is read at the call. With latency 0.3, a load made right after Initialize fails,
  // although the network is ready by the time the answer arrives.
  const std::optional<AdError> error = s->answer(unit, s->primaryReady);
  s->later(s->settings().latencyFor(unit), [s, unit, error, done = std::move(done)] {
    if (error) {
      s->record(kNet, "load_failed", "unit", unit, "error", error->toString());
      // The error belongs to this closure, so a callback that wants to keep it must copy it.
      if (done) done(nullptr, &*error);
      return;
    }
    s->record(kNet, "loaded", "unit", unit);
    // Creative and load time are taken at delivery, so a failed load uses up no turn and expiry
    // excludes the latency.
    if (done) done(std::make_shared<Ad>(unit, s->fullScreenCreative(), s->clock()), nullptr);
  });
}

}  // namespace

void PrimaryAds::Initialize(std::function<void()> ready) {
  HouseAdServer* s = server();
  if (!s) return;
  s->record(kNet, "initialize");
  s->later(s->settings().latency, [s, ready = std::move(ready)] {
    // Set before the callback runs, so that loads started inside it find the network ready.
    s->primaryReady = true;
    s->record(kNet, "ready");
    if (ready) ready();
  });
}

void PrimaryAds::RunOnMainThread(std::function<void()> action) {
  if (HouseAdServer* s = server()) s->later(0, std::move(action));
}

// ---------------------------------------------------------------- full-screen ads

bool FullScreenAdBase::CanShowAd() const {
  if (shown_ || destroyed_) return false;
  const HouseAdServer* s = server();
  if (!s) return false;
  const float expiry = s->settings().expiryFor(unit_);
  // With expiry 30, an ad loaded at clock 10 can be shown at 39.9 but not at 40.
  return expiry <= 0 || s->clock() - loadedAt_ < static_cast<double>(expiry);
}

void FullScreenAdBase::Destroy() {
  if (HouseAdServer* s = server()) s->record(kNet, "destroy", "unit", unit_);
  destroyed_ = true;
}

// Records the show; false when the ad cannot be shown now (it is then left as it was).
bool FullScreenAdBase::beginShow(const char* op) {
  HouseAdServer* s = server();
  if (!s) return false;
  s->record(kNet, op, "unit", unit_);
  if (!CanShowAd() || s->fullScreenShowing()) {
    s->record(kNet, "show_refused", "unit", unit_);
    return false;
  }
  shown_ = true;
  return true;
}

void InterstitialAd::Load(const std::string& unit, const AdRequest&, LoadCallback done) {
  loadFullScreen<InterstitialAd>("load_interstitial", unit, std::move(done));
}

void FullScreenAdBase::present(FullScreenAd ad, std::shared_ptr<FullScreenAdBase> self) {
  ad.creative = creative_;
  ad.closed = [self = std::move(self)](bool) {
    if (self->destroyed_) return;
    // A copy is called, since the handler may replace or clear the member while it runs.
    if (const std::function<void()> closed = self->OnAdFullScreenContentClosed) closed();
  };
  // Call only after beginShow has returned true: it has checked that a server exists and that no
  // other ad is showing.
  server()->showFullScreen(std::move(ad));
}

void InterstitialAd::Show() {
  if (beginShow("show_interstitial")) present({}, shared_from_this());
}

void RewardedAd::Load(const std::string& unit, const AdRequest&, LoadCallback done) {
  loadFullScreen<RewardedAd>("load_rewarded", unit, std::move(done));
}

void RewardedAd::Show(std::function<void(Reward)> earned) {
  if (!beginShow("show_rewarded")) return;
  FullScreenAd ad;
  ad.rewarded = true;
  ad.earned = [earned = std::move(earned)] {
    if (earned) earned(Reward{});
  };
  present(std::move(ad), shared_from_this());
}

// ---------------------------------------------------------------- banner views

BannerView::BannerView(std::string unit, AdSize size, AdPosition position) : unit_(std::move(unit)) {
  HouseAdServer* s = server();
  if (!s) return;
  // The names must stay in the order of the AdPosition values.
  s->record(kNet, "create_banner", "unit", unit_, "position", kAdPositionNames[static_cast<int>(position)]);
  id_ = s->addBanner(size, position);
}

void BannerView::LoadAd(const AdRequest&) {
  HouseAdServer* s = server();
  if (!s || destroyed_) return;
  s->record(kNet, "load_banner", "unit", unit_);
  const std::optional<AdError> error = s->answer(unit_, s->primaryReady);
  // The weak pointer lets the view go while its load is pending; id and unit are copied for that
  // case.
  s->later(s->settings().latencyFor(unit_), [s, error, id = id_, unit = unit_, self = weak_from_this()] {
    const std::shared_ptr<BannerView> view = self.lock();
    // Destroy has already removed the server's banner, so a late answer is dropped without a trace
    // event.
    if (view && view->destroyed_) return;
    if (error) {
      s->record(kNet, "load_failed", "unit", unit, "error", error->toString());
      return;
    }
    // The server draws the view from now on, whether or not anyone still holds it.
    s->record(kNet, "loaded", "unit", unit);
    s->bannerLoaded(id);
    if (view && view->OnBannerAdLoaded) {
      const std::function<void()> loaded = view->OnBannerAdLoaded;
      loaded();
    }
  });
}

void BannerView::Show() {
  HouseAdServer* s = server();
  if (!s || destroyed_) return;
  s->record(kNet, "show_banner", "unit", unit_);
  s->setBannerHidden(id_, false);
}

void BannerView::Hide() {
  HouseAdServer* s = server();
  if (!s || destroyed_) return;
  s->record(kNet, "hide_banner", "unit", unit_);
  // Hiding before the load is answered also counts: the filled banner stays off screen until Show.
  s->setBannerHidden(id_, true);
}

void BannerView::Destroy() {
  HouseAdServer* s = server();
  if (!s || destroyed_) return;
  s->record(kNet, "destroy_banner", "unit", unit_);
  s->removeBanner(id_);
  destroyed_ = true;
}

}  // namespace lr::ads
