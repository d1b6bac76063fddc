// The house-ad server behind both ad networks' layers: no outside ad network is reachable
// from this game's machines, so every request is filled here with the studio's own
// creatives (pictures in assets/art/ads), after a latency and with a fill rate and error
// answers that tests and the runner set. It is also the runtime's overlay that puts the ads
// on screen: banners above the scene, and full-screen ads that pause the game and take the
// pointer until their close button is tapped.
//
// In family mode the overlay puts one placement on screen at a time (a full-screen ad, else
// the large rectangle, else one banner; none while a panel covers the screen) and marks each
// creative as an ad: a frame in a colour of its own and an "Ad" badge in the top-left
// corner. The full-screen close button is then larger and drawn in full from the first
// frame, with a ring that fills until it works. What the networks are asked and answer is
// the same in both modes: hiding a banner here is only a matter of drawing.
//
// Timing: answers and notifications are delivered at the start of a frame (Overlay::
// beginFrame), never in the phase that made the request, so a request made in a frame is
// answered in a later one even with latency 0. The server keeps its own clock of frame
// steps, which runs on while a full-screen ad holds game time still.
//
// One server per runtime; the host run makes it. Without one the networks' operations do
// nothing and nothing is ever answered.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_types.h"
#include "platform/core/random.h"
#include "platform/scene/runtime.h"

namespace lr::ads {

// Answers for one ad unit or placement; unset values fall back to the server-wide ones.
struct UnitSettings {
  std::optional<float> fill;
  std::optional<float> latency;
  std::optional<std::string> error;
  std::optional<float> expiry;
};

struct HouseAdSettings {
  float fill = 1;          // share of loads that are filled; the rest answer "no_fill"
  float latency = 0.3f;    // seconds from a load (or an initialisation) to its answer
  std::string error;       // an error name (ad_types.h): every load fails with it
  float expiry = 0;        // seconds a loaded full-screen ad can be shown; 0: no limit
  float closeAfter = 2;    // seconds before a full-screen ad's close button works
  float rewardAfter = 5;   // seconds a rewarded ad plays before the reward is earned
  bool secondaryInit = true;  // false: the secondary network's initialisation fails
  std::map<std::string, UnitSettings, std::less<>> units;  // by unit id or placement

  // One `KEY=VALUE` setting: fill, latency, error (a name or "none"), expiry, close_after,
  // reward_after, secondary_init (ok or fail); fill, latency, error and expiry also as
  // `KEY@UNIT` for one unit or placement. Returns what is wrong; empty when taken.
  std::string set(std::string_view keyValue);
  // A settings file: one `KEY=VALUE` a line, blank lines and `#` comments skipped. Returns
  // what is wrong, naming the file and line; empty when every line was taken.
  std::string read(std::string_view text, std::string_view fileName);

  float fillFor(std::string_view unit) const;
  float latencyFor(std::string_view unit) const;
  float expiryFor(std::string_view unit) const;
  std::string_view errorFor(std::string_view unit) const;
};

// What a full-screen ad does when it ends. `closed` runs when it is closed, with whether the
// reward was earned first (always false for interstitials).
struct FullScreenAd {
  Network network = Network::Primary;
  bool rewarded = false;
  int creative = 0;
  std::function<void()> earned;         // rewarded ads: the ad has played to its end
  std::function<void(bool)> closed;
  std::function<void()> clicked;        // the creative (not the close button) was tapped
};

class HouseAdServer final : public Overlay {
 public:
  HouseAdServer(Runtime& rt, HouseAdSettings settings = {});
  ~HouseAdServer() override;
  HouseAdServer(const HouseAdServer&) = delete;
  HouseAdServer& operator=(const HouseAdServer&) = delete;

  // The server of the process's runtime, or null.
  static HouseAdServer* current() { return current_; }

  Runtime& runtime() const { return rt_; }
  HouseAdSettings& settings() { return settings_; }
  const HouseAdSettings& settings() const { return settings_; }
  double clock() const { return clock_; }

  // One "adsdk" trace event; `key`/`value` pairs add detail (the unit, a placement, ...).
  void record(Network n, std::string_view op, std::string_view key = {}, std::string_view value = {},
              std::string_view key2 = {}, std::string_view value2 = {});

  // Runs `fn` at the start of the first frame at least `delay` seconds of server clock on,
  // and never in the current phase. `fn` runs under the runtime's dispatch boundary.
  void later(float delay, std::function<void()> fn);

  // The answer to a load of `unit` on a network that is `ready` or not: nullopt when it is
  // filled, else the error.
  std::optional<AdError> answer(std::string_view unit, bool ready);

  bool primaryReady = false;
  bool secondaryReady = false;
  std::vector<std::string> secondaryLoaded;  // placements loaded and not yet shown

  // A creative for a full-screen ad: an index into the server's table, chosen in turn.
  int fullScreenCreative();

  // Banner views, by id in creation order. A view shows once a creative has loaded into it,
  // unless it is hidden, until it is removed: a view nobody removes stays on screen.
  int addBanner(AdSize size, AdPosition position);
  // Fills the banner with a creative of its size, chosen in turn.
  void bannerLoaded(int id);
  void setBannerHidden(int id, bool hidden);
  void removeBanner(int id);
  // Screen rectangle (x, y from the bottom-left, w, h) of a banner; for tests and checks.
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  };
  // The banner views that are shown as the networks see them (loaded and not hidden), whether
  // or not the overlay draws them now.
  std::vector<Rect> visibleBanners() const;

  // Full-screen ads: shows one unless one is already showing (then false).
  bool showFullScreen(FullScreenAd ad);
  bool fullScreenShowing() const { return showing_.has_value(); }
  // While one shows: whether its close button works yet, and where it is on screen (larger
  // in family mode; the players of the headless runs aim here).
  bool closeWorks() const;
  static Rect closeButton();

  // The colour of the frame around every creative in family mode; no game picture uses it.
  static constexpr Color kFrameColor{0x6a / 255.0f, 0x00 / 255.0f, 0xf4 / 255.0f, 1};

  // --- Overlay ---
  void beginFrame(float dt) override;
  void pointer(Vec2 screen, bool down, bool pressed, bool released) override;
  void draw(std::vector<DrawItem>& items, const Camera& camera) override;

 private:
  struct Pending {
    double due;
    std::function<void()> fn;
  };
  struct Banner {
    int id;
    Rect rect;
    AdSize size;
    int creative = -1;  // -1 until loaded
    bool hidden = false;
    bool visible() const { return creative >= 0 && !hidden; }
    bool large() const { return size.height >= AdSize::MediumRectangle().height; }
  };
  Banner* banner(int id);
  // Family mode: the one banner view drawn now, or null.
  const Banner* leadBanner() const;
  bool drawn(const Banner& b, const Banner* lead) const;
  struct Showing {
    FullScreenAd ad;
    double elapsed = 0;
    bool earned = false;
    bool pressedClose = false;
    bool pressedCreative = false;
  };
  void close();

  static inline HouseAdServer* current_ = nullptr;
  Runtime& rt_;
  HouseAdSettings settings_;
  Random random_;
  double clock_ = 0;
  std::vector<Pending> pending_;
  std::vector<Pending> due_;  // the walk's batch, kept to save allocations
  std::vector<Banner> banners_;
  int nextBanner_ = 1;
  int nextFull_ = 0, nextBannerCreative_ = 0;
  std::optional<Showing> showing_;
};

}  // namespace lr::ads
