#include "effects/idle_hint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"
#include "platform/sprite/tap_button.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace lr::game {

namespace {

// A picture smaller than this on either axis counts as gone (a spot shrunk to 0).
constexpr float kShrunk = 0.05f;
// How strongly the carried object's copy shows while the hand holds it.
constexpr float kGhostAlpha = 0.55f;

bool shrunk(const GameObject& o) {
  const Vec2 s = o.worldScale();
  return std::fabs(s.x) < kShrunk || std::fabs(s.y) < kShrunk;
}

float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

const ClassInfo& IdleHint::info() {
  static const ClassInfo ci = ClassBuilder<IdleHint>("IdleHint")
                                  .field("hand", &IdleHint::hand)
                                  .field("ghost", &IdleHint::ghost)
                                  .field("from", &IdleHint::from)
                                  .field("to", &IdleHint::to)
                                  .field("idle", &IdleHint::idle)
                                  .field("repeat", &IdleHint::repeat)
                                  .build();
  return ci;
}

void IdleHint::start() {
  if (to.size() > from.size())
    rt().error("IdleHint on " + gameObject().name() + ": \"to\" has " + std::to_string(to.size()) +
               " steps, \"from\" only " + std::to_string(from.size()));
  GameObject& h = get(hand);
  handScale_ = h.localScale();
  due_ = idle;
  hideHand();
}

bool IdleHint::shown(const GameObject& o) const {
  if (!o.activeInHierarchy() || shrunk(o)) return false;
  if (o.sprite && (!o.sprite->enabled || o.sprite->color.a <= 0.5f)) return false;
  if (!o.sprite && o.image && (!o.image->enabled() || o.image->color.a <= 0.5f)) return false;
  const Camera& cam = rt().camera();
  const Vec3 p = o.position();
  return std::fabs(p.x - cam.center.x) < cam.halfWidth() && std::fabs(p.y - cam.center.y) < cam.halfHeight;
}

bool IdleHint::usable(size_t i) const {
  const GameObject* f = rt().get(from[i].id);
  if (!f || f->destroyed() || !rt().takesTouch(*f) || !shown(*f)) return false;
  if (!isDrag(i)) return true;
  const GameObject* t = rt().get(to[i].id);
  return t && !t->destroyed() && t->activeInHierarchy() && !shrunk(*t);
}

int IdleHint::nextStep() const {
  for (size_t i = 0; i < from.size(); ++i)
    if (usable(i)) return static_cast<int>(i);
  return -1;
}

void IdleHint::update() {
  if (rt().pointerDown()) {
    sinceTouch_ = 0;
    due_ = idle;
    if (step_ >= 0) hideHand();
    return;
  }
  sinceTouch_ += rt().deltaTime();
  if (step_ >= 0) {
    const float t = sinceTouch_ - shownAt_;
    if (t >= kShowTime || !usable(static_cast<size_t>(step_)))
      hideHand();
    else
      place(t);
  }
  if (step_ >= 0 || sinceTouch_ + 1e-4f < due_) return;  // the margin absorbs the sum of frame steps
  const int s = nextStep();
  if (s < 0) return;  // nothing to show yet: try again next frame
  show(static_cast<size_t>(s));
}

void IdleHint::show(size_t i) {
  step_ = static_cast<int>(i);
  shownAt_ = sinceTouch_;
  due_ = sinceTouch_ + repeat;
  auto line = rt().trace().event("hint");
  line.str("from", get(from[i]).name());
  if (isDrag(i)) line.str("to", get(to[i]).name());
  // The hand's picture reaches below its fingertip by its height (the pivot is at the tip).
  float lowest = get(from[i]).position().y;
  if (isDrag(i)) lowest = std::min(lowest, get(to[i]).position().y);
  const GameObject& h = get(hand);
  const float reach = h.sprite && h.sprite->def() ? h.sprite->def()->size.y * std::fabs(handScale_.y) : 0;
  flip_ = lowest - reach < rt().camera().center.y - rt().camera().halfHeight;
  if (ghost) {
    // The copy takes the carried object's picture and size as they are now.
    const GameObject& f = get(from[i]);
    SpriteRenderer& g = get(ghost).mustSprite();
    if (f.sprite) {
      g.collection = f.sprite->collection;
      g.spriteId = f.sprite->spriteId;
    }
    const Vec2 fs = f.worldScale();
    get(ghost).setLocalScale({fs.x, fs.y, 1});
  }
  place(0);
}

// One showing: a drag glides in, presses, moves from `from` to `to`, lets go and fades; a tap
// glides in, taps twice and fades. Positions are read every frame, so the hand follows
// targets that rock or slide.
void IdleHint::place(float t) {
  const size_t i = static_cast<size_t>(step_);
  const Vec3 a = get(from[i]).position();
  GameObject& h = get(hand);
  float alpha = 1, press = 0;
  Vec3 p = a;
  if (isDrag(i)) {
    const Vec3 b = get(to[i]).position();
    alpha = t < 0.3f ? t / 0.3f : t > 1.9f ? 1 - (t - 1.9f) / 0.4f : 1;
    press = t < 0.3f ? 0 : t < 0.5f ? (t - 0.3f) / 0.2f : t < 1.7f ? 1 : t < 1.9f ? 1 - (t - 1.7f) / 0.2f : 0;
    const float m = smooth((t - 0.5f) / 1.2f);
    p = {a.x + (b.x - a.x) * m, a.y + (b.y - a.y) * m, 0};
  } else {
    alpha = t < 0.3f ? t / 0.3f : t > 1.5f ? 1 - (t - 1.5f) / 0.4f : 1;
    if (t < 0.3f) {
      const float in = 1 - t / 0.3f;
      p = {a.x + 0.2f * in, a.y + (flip_ ? 0.2f : -0.2f) * in, 0};
    } else if (t < 1.5f) {
      const float phase = (t - 0.3f) / 0.6f;
      press = std::sin(std::numbers::pi_v<float> * (phase - std::floor(phase)));
    }
  }
  const float s = 1 - 0.15f * press;
  h.setPosition({p.x, p.y - 0.06f * press, h.position().z});
  h.setLocalScale({handScale_.x * s, handScale_.y * s * (flip_ ? -1.0f : 1.0f), handScale_.z});
  h.mustSprite().color = {1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)};
  if (ghost) {
    GameObject& g = get(ghost);
    g.setPosition({p.x, p.y, g.position().z});
    g.mustSprite().color = {1, 1, 1, isDrag(i) ? kGhostAlpha * press : 0};
  }
}

// The hand's tint is set directly, not through the traced tint change: it fades every frame.
void IdleHint::hideHand() {
  step_ = -1;
  GameObject& h = get(hand);
  h.mustSprite().color = {1, 1, 1, 0};
  h.setLocalScale(handScale_);
  if (ghost) get(ghost).mustSprite().color = {1, 1, 1, 0};
}

}  // namespace lr::game
