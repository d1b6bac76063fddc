#include "game/monkey.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/house_ads.h"
#include "platform/scene/runtime.h"
#include "platform/ui/parental_gate.h"

namespace lr::game {

namespace {
constexpr float kWidth = Camera::kDesignWidth, kHeight = Camera::kDesignHeight;

Vec2 onScreen(Vec2 p) { return {std::clamp(p.x, 0.0f, kWidth), std::clamp(p.y, 0.0f, kHeight)}; }

bool onScreen(Runtime& rt, Vec3 world) {
  const Vec3 s = rt.camera().WorldToScreenPoint(world);
  return s.x >= 0 && s.x <= kWidth && s.y >= 0 && s.y <= kHeight;
}

bool collidable(const GameObject& o) {
  return o.collider && o.collider->enabled && !o.destroyed() && o.activeInHierarchy();
}
}  // namespace

Monkey::Monkey(uint64_t seed, int fps) : random_(seed), fps_(static_cast<float>(fps)) {}

int Monkey::frames(float minSeconds, float maxSeconds) {
  return std::max(1, static_cast<int>(std::lround(random_.Range(minSeconds, maxSeconds) * fps_)));
}

Vec2 Monkey::anywhere() { return {random_.Range(0.0f, kWidth), random_.Range(0.0f, kHeight)}; }

// A child aims at what looks touchable: the parental gate's keys (its close key among them)
// while it is open, a full-screen ad's close button while one shows, otherwise anything with
// a collider, somewhere inside it. Now and then anywhere at all.
Vec2 Monkey::pressPoint(Runtime& rt) {
  const bool aim = random_.value() < 0.6f;
  if (rt.gate().isOpen()) {
    if (!aim) return anywhere();
    const ParentalGate::Rect r = ParentalGate::keyRect(random_.Range(0, ParentalGate::kKeyCount));
    return {r.x + random_.Range(0.0f, r.w), r.y + random_.Range(0.0f, r.h)};
  }
  if (rt.modal()) {
    const ads::HouseAdServer* ads = ads::HouseAdServer::current();
    if (!aim || !ads || !ads->fullScreenShowing()) return anywhere();
    const ads::HouseAdServer::Rect r = ads::HouseAdServer::closeButton();
    return {r.x + random_.Range(0.0f, r.w), r.y + random_.Range(0.0f, r.h)};
  }
  if (!aim) return anywhere();
  candidates_.clear();
  rt.forEachObject([&](GameObject& o) {
    if (!collidable(o)) return;
    const Vec3 centre{o.collider->offset.x, o.collider->offset.y, 0};
    if (onScreen(rt, o.transformPoint(centre))) candidates_.push_back(&o);
  });
  if (candidates_.empty()) return anywhere();
  const GameObject& o = *candidates_[static_cast<size_t>(random_.Range(0, static_cast<int>(candidates_.size())))];
  const BoxCollider& c = *o.collider;
  const float dx = random_.Range(-0.4f, 0.4f), dy = random_.Range(-0.4f, 0.4f);
  const Vec3 local{c.offset.x + c.size.x * dx, c.offset.y + c.size.y * dy, 0};
  const Vec3 s = rt.camera().WorldToScreenPoint(o.transformPoint(local));
  return onScreen({s.x, s.y});
}

void Monkey::visibleSprites(Runtime& rt) {
  candidates_.clear();
  rt.forEachObject([&](GameObject& o) {
    if (o.sprite && o.sprite->color.a > 0 && o.activeInHierarchy() && !o.destroyed() && onScreen(rt, o.position()))
      candidates_.push_back(&o);
  });
}

// What the eye goes to: most often what lit up since the press (a hint where the part
// belongs), otherwise any sprite on screen.
Vec2 Monkey::somethingToSee(Runtime& rt) {
  visibleSprites(rt);
  if (random_.value() < 0.7f) {
    std::vector<GameObject*> lit;
    for (GameObject* o : candidates_)
      if (std::find(shownAtPress_.begin(), shownAtPress_.end(), o->id()) == shownAtPress_.end()) lit.push_back(o);
    if (!lit.empty()) candidates_ = std::move(lit);
  }
  if (candidates_.empty()) return anywhere();
  const GameObject& o = *candidates_[static_cast<size_t>(random_.Range(0, static_cast<int>(candidates_.size())))];
  const Vec3 s = rt.camera().WorldToScreenPoint(o.position());
  return {s.x, s.y};
}

// Whatever a press there reaches, press margins included.
bool Monkey::onQuitButton(Runtime& rt, Vec2 screen) const {
  const GameObject* o = rt.pressTarget(rt.camera().ScreenToWorldPoint({screen.x, screen.y, 0}));
  return o && ((o->tapButton && o->tapButton->method == "yes") || (o->button && o->button->method == "yes"));
}

// Bursts of one to eight gestures a short breath apart, then a longer pause.
void Monkey::next(Runtime& rt) {
  frame_ = 0;
  if (gesture_ != Gesture::Rest) {
    gesture_ = Gesture::Rest;
    length_ = burstLeft_ > 0 ? frames(0.08f, 0.6f) : frames(0.5f, 4.0f);
    return;
  }
  if (burstLeft_ == 0) burstLeft_ = random_.Range(1, 9);
  --burstLeft_;
  begin(rt);
}

void Monkey::begin(Runtime& rt) {
  const float pick = random_.value();
  if (pick < 0.08f) {
    gesture_ = Gesture::Back;
    length_ = frames(0.05f, 0.3f);
    return;
  }
  from_ = pressPoint(rt);
  if (onQuitButton(rt, from_)) {
    length_ = 1;  // the hand stops short of it; rest a frame
    return;
  }
  if (pick < 0.48f) {
    gesture_ = Gesture::Tap;
    length_ = frames(0.04f, 0.25f);
  } else if (pick < 0.6f) {
    gesture_ = Gesture::Hold;
    length_ = frames(0.4f, 2.5f);
  } else if (pick < 0.8f) {
    gesture_ = Gesture::ShortDrag;
    length_ = frames(0.15f, 0.8f);
    const float angle = random_.Range(0.0f, 6.2831853f), distance = random_.Range(15.0f, 160.0f);
    to_ = onScreen({from_.x + distance * std::cos(angle), from_.y + distance * std::sin(angle)});
  } else {
    // The finger rests a moment on what it pressed, then heads for something on screen,
    // picked only then: a press often shows where its part belongs.
    gesture_ = Gesture::LongDrag;
    settle_ = frames(0.1f, 0.4f);
    length_ = settle_ + frames(0.5f, 3.0f);
    to_ = from_;
    visibleSprites(rt);
    shownAtPress_.clear();
    for (const GameObject* o : candidates_) shownAtPress_.push_back(o->id());
    return;
  }
  settle_ = 0;
  bend();
}

// A finger's path bends: the curve passes near a point off the straight line.
void Monkey::bend() {
  const Vec2 mid = (from_ + to_) * 0.5f;
  via_ = onScreen({mid.x + random_.Range(-120.0f, 120.0f), mid.y + random_.Range(-80.0f, 80.0f)});
}

void Monkey::beforeFrame(Runtime& rt, InputState& input) {
  if (frame_ >= length_) next(rt);
  input.backDown = gesture_ == Gesture::Back;
  input.pointerDown = gesture_ != Gesture::Rest && gesture_ != Gesture::Back;
  switch (gesture_) {
    case Gesture::Rest:
    case Gesture::Back: break;
    case Gesture::Tap: input.pointer = from_; break;
    case Gesture::Hold:
      input.pointer = onScreen({from_.x + random_.Range(-3.0f, 3.0f), from_.y + random_.Range(-3.0f, 3.0f)});
      break;
    case Gesture::ShortDrag:
    case Gesture::LongDrag: {
      if (frame_ < settle_) {
        input.pointer = from_;
        break;
      }
      if (gesture_ == Gesture::LongDrag && frame_ == settle_) {
        to_ = random_.value() < 0.7f ? somethingToSee(rt) : anywhere();
        bend();
      }
      const int moving = length_ - settle_;
      const float t = moving > 1 ? static_cast<float>(frame_ - settle_) / static_cast<float>(moving - 1) : 1.0f;
      const float u = 1 - t;
      input.pointer = from_ * (u * u) + via_ * (2 * u * t) + to_ * (t * t);
      break;
    }
  }
  ++frame_;
}

std::optional<int> Monkey::afterFrame(Runtime& /*rt*/) { return std::nullopt; }

}  // namespace lr::game
