/*
 * Acts as an ad server inside the process: settings decide whether a request is filled, and the
 * creatives are local pictures drawn as the runtime's overlay. answer() turns the settings into a
 * success or an AdError, and later() queues callbacks that beginFrame() delivers once the server's
 * own clock reaches them. Banners live in banners_ under numeric ids, while showing_ holds at most
 * one full-screen ad, which pointer() and close() end. Both ad kinds are turned into draw items by
 * draw(), and family mode adds marks and limits which banner appears.
 */
#include "platform/ads/house_ads.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include "platform/core/in_quotes.h"

namespace lr::ads {

// ---------------------------------------------------------------- shared values

const char* networkName(Network n) { return n == Network::Primary ? "primary" : "secondary"; }

std::string AdError::toString() const { return "code " + std::to_string(code) + ": " + message; }

// An unknown name returns false and leaves `out` untouched. The settings parser uses this merely
// to check a name, answer() to build the error itself.
bool errorNamed(std::string_view name, AdError& out) {
  static const struct {
    const char* name;
    int code;
    const char* message;
  } kErrors[] = {
      {"internal", 0, "Internal error."},
      {"invalid_request", 1, "Invalid request."},
      {"network", 2, "Network error: the ad server did not answer."},
      {"no_fill", 3, "No fill: no ad to show for this request."},
      {"not_initialized", 4, "The ad network is not initialised."},
  };
  for (const auto& e : kErrors)
    if (name == e.name) {
      out = {e.code, e.message};
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- settings

namespace {

std::optional<float> number(std::string_view s) {
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a finite number: "0.5s" fails because `end` stops at the "s", and "
  // 0.5" fails because from_chars skips no spaces.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Carriage returns count as blanks, so settings files with Windows line ends read the same.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Returns an empty text on success, otherwise the reason for the refusal. "fill@a=0.5" splits at
// the first "=" into key "fill", unit "a" and value "0.5"; without "@a" the value applies
// server-wide.
std::string HouseAdSettings::set(std::string_view keyValue) {
  const size_t eq = keyValue.find('=');
  if (eq == std::string_view::npos || eq == 0) return "expected KEY=VALUE, got " + inQuotes(keyValue);
  std::string_view key = keyValue.substr(0, eq);
  const std::string_view value = keyValue.substr(eq + 1);
  std::string_view unit;
  if (const size_t at = key.find('@'); at != std::string_view::npos) {
    unit = key.substr(at + 1);
    key = key.substr(0, at);
    if (unit.empty()) return std::string(key) + ": no unit after @";
  }
  const std::string name(key);
  // Both bounds are allowed values, and `out` is written only on success, so callers store the
  // number only after an empty answer.
  auto bounded = [&](float lo, float hi, float& out) -> std::string {
    const std::optional<float> v = number(value);
    if (!v || *v < lo || *v > hi)
      return name + ": expected a number from " + std::to_string(static_cast<int>(lo)) + " to " +
             std::to_string(static_cast<int>(hi)) + ", got " + inQuotes(value);
    out = *v;
    return {};
  };
  // This creates the unit's entry even if the value is refused below. Such an entry has nothing
  // set, so the lookups still fall back to the server-wide values.
  UnitSettings* u = unit.empty() ? nullptr : &units[std::string(unit)];
  // A per-unit value, or the server-wide one.
  auto put = [u](std::optional<float> UnitSettings::*field, float& all, float v) {
    if (u)
      u->*field = v;
    else
      all = v;
  };
  float v = 0;
  std::string why;
  if (key == "fill") {
    if ((why = bounded(0, 1, v)).empty()) put(&UnitSettings::fill, fill, v);
  } else if (key == "latency") {
    if ((why = bounded(0, 60, v)).empty()) put(&UnitSettings::latency, latency, v);
  } else if (key == "expiry") {
    if ((why = bounded(0, 86400, v)).empty()) put(&UnitSettings::expiry, expiry, v);
  } else if (key == "error") {
    AdError e;
    if (value != "none" && !errorNamed(value, e))
      return "error: expected none, internal, invalid_request, network, no_fill or not_initialized, got " +
             inQuotes(value);
    // "none" is stored as an empty text. For a unit that is still a set value, so "error@a=none"
    // frees unit a from a server-wide error.
    std::string text = value == "none" ? std::string() : std::string(value);
    if (u)
      u->error = std::move(text);
    else
      error = std::move(text);
  } else if (!u && key == "close_after") {
    if ((why = bounded(0, 5, v)).empty()) closeAfter = v;
  } else if (!u && key == "reward_after") {
    if ((why = bounded(0, 60, v)).empty()) rewardAfter = v;
  } else if (!u && key == "secondary_init") {
    if (value != "ok" && value != "fail") return "secondary_init: expected ok or fail, got " + inQuotes(value);
    secondaryInit = value == "ok";
  } else {
    // Server-wide keys given a unit also end here: "close_after@a=1" fails the !u test and is
    // reported with its full key.
    return "unknown setting " + inQuotes(keyValue.substr(0, eq));
  }
  return why;
}

// Stops at the first bad line and returns its place, such as "file:3: ...", counting blank and
// comment lines too. Settings from the lines before it stay applied.
std::string HouseAdSettings::read(std::string_view text, std::string_view fileName) {
  int line = 0;
  while (!text.empty()) {
    ++line;
    const size_t nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    const std::string_view s = trim(raw);
    if (s.empty() || s.front() == '#') continue;
    if (std::string why = set(s); !why.empty()) return std::string(fileName) + ":" + std::to_string(line) + ": " + why;
  }
  return {};
}

// A unit's own value wins over the server-wide one, even when it is 0: with fill=1 and fill@a=0,
// unit a is never filled. The three lookups below follow the same rule, and none of them adds an
// entry for an unknown unit.
float HouseAdSettings::fillFor(std::string_view unit) const {
  const auto it = units.find(unit);
  return it != units.end() && it->second.fill ? *it->second.fill : fill;
}
float HouseAdSettings::latencyFor(std::string_view unit) const {
  const auto it = units.find(unit);
  return it != units.end() && it->second.latency ? *it->second.latency : latency;
}
float HouseAdSettings::expiryFor(std::string_view unit) const {
  const auto it = units.find(unit);
  return it != units.end() && it->second.expiry ? *it->second.expiry : expiry;
}
// The view points into the settings' own strings, so it must not be kept across a change of
// settings.
std::string_view HouseAdSettings::errorFor(std::string_view unit) const {
  const auto it = units.find(unit);
  return it != units.end() && it->second.error ? std::string_view(*it->second.error) : std::string_view(error);
}

// ---------------------------------------------------------------- creatives

namespace {

enum class Place : uint8_t { FullScreen, Banner, Smart, Mrec };

// The position in kCreatives is the creative's id, kept by banners and full-screen ads, so
// reordering the table changes which picture an id means.
struct Creative {
  Place place;
  const char* name;
  Color fallback;  // drawn when the picture cannot be read
};

// Pictures promote the studio's other games or thank the player; none asks for money.
const Creative kCreatives[] = {
    {Place::FullScreen, "full_thanks", {0.75f, 0.9f, 1, 1}},
    {Place::FullScreen, "full_paint", {1, 0.96f, 0.87f, 1}},
    {Place::Banner, "banner_thanks", {0.62f, 0.89f, 0.76f, 1}},
    {Place::Banner, "banner_paint", {1, 0.85f, 0.35f, 1}},
    {Place::Smart, "smart_thanks", {0.62f, 0.89f, 0.76f, 1}},
    {Place::Mrec, "mrec_thanks", {0.75f, 0.9f, 1, 1}},
    {Place::Mrec, "mrec_paint", {1, 0.96f, 0.87f, 1}},
};
constexpr int kCreativeCount = static_cast<int>(std::size(kCreatives));

const std::string& imageOf(int creative) {
  // Built once and kept for good, because draw items store a pointer to the path and not a copy.
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> p;
    for (const Creative& c : kCreatives) p.push_back(std::string("art/ads/") + c.name + ".png");
    return p;
  }();
  return paths[static_cast<size_t>(creative)];
}

const std::string kCloseImage = "art/ads/close.png";

// Walks the table in a circle from `counter` to the next creative of this kind. With seven entries
// and a counter of 2, a FullScreen search passes 2 to 6, wraps at 7 to entry 0 and leaves the
// counter at 8, so the next search gives entry 1.
int nextOf(Place place, int& counter) {
  for (int tries = 0; tries < kCreativeCount; ++tries) {
    const int i = counter++ % kCreativeCount;
    if (kCreatives[i].place == place) return i;
  }
  // Not reached while every Place has at least one entry in the table.
  return 0;
}

constexpr float kW = Camera::kDesignWidth, kH = Camera::kDesignHeight;

}  // namespace

int HouseAdServer::fullScreenCreative() { return nextOf(Place::FullScreen, nextFull_); }


// ---------------------------------------------------------------- server

HouseAdServer::HouseAdServer(Runtime& rt, HouseAdSettings settings)
    : rt_(rt), settings_(std::move(settings)), random_(rt.config().seed ^ 0xad5eedULL) {
  current_ = this;
  rt_.setOverlay(this);
  pending_.reserve(32);
  due_.reserve(32);
  banners_.reserve(8);
}

HouseAdServer::~HouseAdServer() {
  if (rt_.overlay() == this) rt_.setOverlay(nullptr);
  // Lifts the modal state that showFullScreen set; with the ad gone, close() can no longer do it.
  if (showing_) rt_.setModal(false);
  if (current_ == this) current_ = nullptr;
}

void HouseAdServer::record(Network n, std::string_view op, std::string_view key, std::string_view value,
                           std::string_view key2, std::string_view value2) {
  auto e = rt_.trace().event("adsdk");
  e.str("network", networkName(n)).str("op", op);
  if (!key.empty()) e.str(key, value);
  if (!key2.empty()) e.str(key2, value2);
}

// The clock moves only in beginFrame, so a delay of 0 means the next delivery pass and never a
// call from inside later().
void HouseAdServer::later(float delay, std::function<void()> fn) {
  pending_.push_back({clock_ + static_cast<double>(delay), std::move(fn)});
}

// An empty result means the ad loads. The checks run in a fixed order: a network that is not
// ready, then a configured error, then the fill chance.
std::optional<AdError> HouseAdServer::answer(std::string_view unit, bool ready) {
  AdError e;
  if (!ready && errorNamed("not_initialized", e)) return e;
  if (const std::string_view name = settings_.errorFor(unit); !name.empty() && errorNamed(name, e)) return e;
  const float fill = settings_.fillFor(unit);
  // A random number is drawn only for a fill strictly between 0 and 1, so settings of 0 and 1
  // leave the seeded sequence where it was. With fill 0.25, a draw of 0.2 succeeds and 0.3 ends in
  // no_fill.
  if (fill >= 1 || (fill > 0 && random_.value() < fill)) return std::nullopt;
  errorNamed("no_fill", e);
  return e;
}

void HouseAdServer::beginFrame(float dt) {
  clock_ += dt;
  if (showing_) {
    showing_->elapsed += dt;
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise delay
    // the reward by a frame. `earned` makes sure it is given once per showing.
    if (showing_->ad.rewarded && !showing_->earned && showing_->elapsed + 1e-6 >= settings_.rewardAfter) {
      showing_->earned = true;
      record(showing_->ad.network, "reward");
      // Queued before the delivery pass below, so the reward callback runs in this same frame and
      // ahead of any later closing callback.
      if (showing_->ad.earned) later(0, std::move(showing_->ad.earned));
    }
  }
  if (pending_.empty()) return;
  // Take what is due as one batch, so that answers queued by the callbacks wait for a later frame.
  due_.clear();
  // Entries not yet due are packed to the front in their old order. If entries 0 and 2 of four are
  // due, 1 moves to 0, 3 moves to 1, and the list shrinks to two.
  size_t keep = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].due <= clock_ + 1e-6)
      due_.push_back(std::move(pending_[i]));
    else if (keep++ != i)  // never onto itself: a self-moved std::function may come out empty
      pending_[keep - 1] = std::move(pending_[i]);
  }
  pending_.resize(keep);
  // Callbacks may call later() and so grow pending_; looping over the separate due_ keeps this
  // iteration valid. They run in the order they were queued, not by due time.
  for (Pending& p : due_) rt_.dispatch("adsdk", "delivery", [&] { p.fn(); });
  due_.clear();
}

// ---------------------------------------------------------------- banners

int HouseAdServer::addBanner(AdSize size, AdPosition position) {
  // Screen y grows upwards, with 0 at the bottom. A 320 x 50 banner at Top on the 1024 x 640
  // screen gets x = (1024 - 320) / 2 = 352 and y = 640 - 50 = 590; a smart banner takes w = 1024
  // and so x = 0.
  const float w = size.width == 0 ? kW : static_cast<float>(size.width), h = static_cast<float>(size.height);
  float x = (kW - w) / 2, y = (kH - h) / 2;
  switch (position) {
    case AdPosition::Top: y = kH - h; break;
    case AdPosition::Bottom: y = 0; break;
    case AdPosition::TopLeft: x = 0, y = kH - h; break;
    case AdPosition::TopRight: x = kW - w, y = kH - h; break;
    case AdPosition::BottomLeft: x = 0, y = 0; break;
    case AdPosition::BottomRight: x = kW - w, y = 0; break;
    case AdPosition::Center: break;
  }
  // Callers hold ids because adding or removing banners can move the elements of the vector.
  const int id = nextBanner_++;
  banners_.push_back({id, {x, y, w, h}, size});
  return id;
}

// The pointer is good only until banners_ next changes; null means there is no such banner.
HouseAdServer::Banner* HouseAdServer::banner(int id) {
  for (Banner& b : banners_)
    if (b.id == id) return &b;
  return nullptr;
}

void HouseAdServer::bannerLoaded(int id) {
  Banner* b = banner(id);
  if (!b) return;
  const Place place = b->size.width == 0 ? Place::Smart : b->large() ? Place::Mrec : Place::Banner;
  // All banner sizes share one counter, so loading one size also shifts where the search for
  // another begins.
  b->creative = nextOf(place, nextBannerCreative_);
}

void HouseAdServer::setBannerHidden(int id, bool hidden) {
  if (Banner* b = banner(id)) b->hidden = hidden;
}

void HouseAdServer::removeBanner(int id) {
  banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [id](const Banner& b) { return b.id == id; }),
                 banners_.end());
}

// The large rectangle if one is shown, else the first banner shown.
const HouseAdServer::Banner* HouseAdServer::leadBanner() const {
  // A large banner ends the search at once, while a smaller one is only remembered in case no
  // large one follows.
  const Banner* first = nullptr;
  for (const Banner& b : banners_) {
    if (!b.visible()) continue;
    if (b.large()) return &b;
    if (!first) first = &b;
  }
  return first;
}

// Outside family mode every visible banner is drawn and `lead` is not looked at. In family mode
// only the lead banner is, and not while a full-screen ad shows or the screen is covered.
bool HouseAdServer::drawn(const Banner& b, const Banner* lead) const {
  if (!b.visible()) return false;
  if (!rt_.familyMode()) return true;
  return !showing_ && !rt_.screenCovered() && &b == lead;
}

std::vector<HouseAdServer::Rect> HouseAdServer::visibleBanners() const {
  std::vector<Rect> out;
  for (const Banner& b : banners_)
    if (b.visible()) out.push_back(b.rect);
  return out;
}

// ---------------------------------------------------------------- full-screen ads

bool HouseAdServer::showFullScreen(FullScreenAd ad) {
  // The ad already on screen stays and the new one is dropped without any of its callbacks, so the
  // caller has to act on false.
  if (showing_) return false;
  showing_ = Showing{.ad = std::move(ad)};
  rt_.setModal(true);
  return true;
}

bool HouseAdServer::closeWorks() const { return showing_ && showing_->elapsed + 1e-6 >= settings_.closeAfter; }

HouseAdServer::Rect HouseAdServer::closeButton() {
  // Family mode: 1.2 world units (the camera shows 640 design pixels as 6.4 units).
  const float side = current_ && current_->rt_.familyMode() ? 120 : 64;
  // Measured from the top right corner with a 16 pixel margin: a side of 64 gives x = 944, y =
  // 560, and a side of 120 gives x = 888, y = 504.
  return {kW - 16 - side, kH - 16 - side, side, side};
}

// Must be called only while an ad is showing, since showing_ is read without a test.
void HouseAdServer::close() {
  Showing s = std::move(*showing_);
  // Cleared before the closing callback is even queued, so that callback can show the next
  // full-screen ad straight away.
  showing_.reset();
  record(s.ad.network, "close", "rewarded", s.ad.rewarded ? "true" : "false");
  rt_.setModal(false);
  // The callback learns whether the reward was earned, as it stood at the moment of closing.
  if (s.ad.closed) later(0, [closed = std::move(s.ad.closed), earned = s.earned] { closed(earned); });
}

void HouseAdServer::pointer(Vec2 screen, bool /*down*/, bool pressed, bool released) {
  if (!showing_) return;
  const bool onClose = closeButton().contains(screen);
  if (pressed) {
    // The button must already work when the press begins: a press made too early does not close
    // the ad, even if it is released after the wait.
    showing_->pressedClose = onClose && closeWorks();
    showing_->pressedCreative = !onClose;
  }
  if (!released) return;
  if (showing_->pressedClose && onClose) {
    close();
    // close() has emptied showing_, so going on to the lines below would read an ad that no longer
    // exists.
    return;
  }
  if (showing_->pressedCreative && !onClose) {
    // Creatives carry no outside link; a tap is only reported.
    record(showing_->ad.network, "click");
    // Copied, not moved as the closing callback is, because the same ad can be tapped more than
    // once.
    if (showing_->ad.clicked) later(0, showing_->ad.clicked);
  }
  showing_->pressedClose = showing_->pressedCreative = false;
}

namespace {

// Draw items keep pointers to these strings, so they have to outlive every frame.
const std::string kBadgeText = "Ad";
const std::string kCloseLargeImage = "art/ads/close_large.png";
const std::string kCloseRingImage = "art/ads/close_ring.png";

// The marks of one kind of placement, in design pixels.
struct Marks {
  float frame;  // width of the frame
  float badge;  // height of the badge; its text is 0.7 of that
};
constexpr Marks kBannerMarks{3, 30}, kMrecMarks{5, 38}, kFullMarks{8, 48};

}  // namespace

void HouseAdServer::draw(std::vector<DrawItem>& items, const Camera& camera) {
  // With a half height of 3.2 world units this is 6.4 / 640 = 0.01 units per pixel.
  const float unit = 2 * camera.halfHeight / kH;  // world units per screen pixel
  const Color white{1, 1, 1, 1};
  auto quad = [&](Rect r, const std::string* image, Color fallback, Color tint, uint8_t shape) -> DrawItem& {
    DrawItem it;
    it.kind = DrawKind::Image;
    const Vec3 o = camera.ScreenToWorldPoint({r.x, r.y, 0});
    it.origin = {o.x, o.y};
    it.axisX = {r.w * unit, 0};
    it.axisY = {0, r.h * unit};
    it.image = image;
    it.shapeColor = fallback;
    it.shape = shape;
    it.tint = tint;
    items.push_back(it);
    // The reference holds only until the next item is added, because items may then move in
    // memory.
    return items.back();
  };
  // Family mode: a frame over the creative's edges and the badge in its top-left corner.
  auto mark = [&](Rect r, Marks m) {
    const float f = m.frame;
    quad({r.x, r.y, r.w, f}, nullptr, kFrameColor, white, 0);
    quad({r.x, r.y + r.h - f, r.w, f}, nullptr, kFrameColor, white, 0);
    quad({r.x, r.y, f, r.h}, nullptr, kFrameColor, white, 0);
    quad({r.x + r.w - f, r.y, f, r.h}, nullptr, kFrameColor, white, 0);
    // Full-screen marks give x = 8, y = 640 - 8 - 48 = 584, width 1.75 * 48 = 84 and height 48,
    // just inside the frame.
    const Rect tag{r.x + f, r.y + r.h - f - m.badge, 1.75f * m.badge, m.badge};
    quad(tag, nullptr, kFrameColor, white, 1);
    DrawItem text;
    text.kind = DrawKind::Text;
    const Vec3 c = camera.ScreenToWorldPoint({tag.x + tag.w / 2, tag.y + tag.h / 2, 0});
    text.origin = {c.x, c.y};
    text.axisX = {0.7f * m.badge * unit, 0};
    text.axisY = {0, 0.7f * m.badge * unit};
    text.text = &kBadgeText;
    items.push_back(text);
  };
  const bool family = rt_.familyMode();
  const Banner* lead = family ? leadBanner() : nullptr;
  for (const Banner& b : banners_) {
    if (!drawn(b, lead)) continue;
    quad(b.rect, &imageOf(b.creative), kCreatives[b.creative].fallback, white, family ? 0 : 1);
    if (family) mark(b.rect, b.large() ? kMrecMarks : kBannerMarks);
  }
  // Items are appended from back to front, so everything for the full-screen ad follows the
  // banners.
  if (!showing_) return;
  quad({0, 0, kW, kH}, &imageOf(showing_->ad.creative), kCreatives[showing_->ad.creative].fallback, white, 0);
  if (family) mark({0, 0, kW, kH}, kFullMarks);
  if (showing_->ad.rewarded) {
    // The floor of 0.01 prevents a division by zero when reward_after is 0. At 12 of 30 seconds
    // progress is 0.4, which makes the filled part of the bar 240 of its 600 pixels.
    const float progress = std::min(1.0f, static_cast<float>(showing_->elapsed) / std::max(settings_.rewardAfter, 0.01f));
    quad({212, 22, 600, 16}, nullptr, {1, 1, 1, 0.6f}, white, 1);
    if (progress > 0) quad({212, 22, 600 * progress, 16}, nullptr, {1, 0.85f, 0.35f, 1}, white, 1);
  }
  if (!family) {
    // The close button shows from the start, faint until it works.
    quad(closeButton(), &kCloseImage, {1, 0.54f, 0.48f, 1}, {1, 1, 1, closeWorks() ? 1.0f : 0.35f}, 2);
    return;
  }
  // The close button in full from the first frame; on its dark rim a ring fills while it
  // cannot be used yet, and is whole once it can.
  const Rect close = closeButton();
  quad(close, &kCloseLargeImage, {1, 0.54f, 0.48f, 1}, white, 2);
  // closeWorks() decides when the ring is whole, so ring and button agree despite rounding. Before
  // that, 2 of 5 seconds fill 0.4 of it.
  const float ready =
      closeWorks() ? 1.0f : std::min(1.0f, static_cast<float>(showing_->elapsed) / std::max(settings_.closeAfter, 0.01f));
  const Color noFallback{1, 1, 1, 0};  // a ring without its picture is better left out than drawn as a disc
  DrawItem& ring = quad(close, &kCloseRingImage, noFallback, white, 2);
  ring.fill = ready;
  ring.fillMethod = 2;  // radial, clockwise from the top
}

}  // namespace lr::ads
