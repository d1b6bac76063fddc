/*
 * Turns elapsed time into a frame number and writes that frame's sprite id to the owner's sprite.
 * Play() selects a clip and shows its first frame, then each advance() adds to the clock and picks
 * a frame. A once-clip holds its last frame, stops and then calls the completion handler.
 */
#include "platform/sprite/animator.h"

#include <cmath>

#include "platform/core/lookup_error.h"
#include "platform/scene/runtime.h"

namespace lr {

void SpriteAnimator::Play() { Play(defaultClip.empty() && !clips.empty() ? clips.front().name : defaultClip); }

void SpriteAnimator::Play(std::string_view clip) {
  int found = -1;
  // The scan runs to the end, so of two clips with one name the last is played.
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == clip) found = static_cast<int>(i);
  if (found < 0) throw LookupError("clip", std::string(clip));
  current_ = found;
  time_ = 0;
  // Forces showFrame(0) past its same-frame test, so a replay shows frame 0 again.
  frame_ = -1;
  playing_ = true;
  showFrame(0);
  if (owner && owner->hasRuntime())
    owner->runtime().trace().event("animation").str("object", owner->name()).str("clip", clip).str("op", "play");
}

void SpriteAnimator::Stop() { playing_ = false; }

void SpriteAnimator::setCompletedHandler(Behaviour* who, std::string label, Completed fn) {
  handlerOwner_ = who;
  handlerLabel_ = std::move(label);
  completed_ = std::move(fn);
}

void SpriteAnimator::showFrame(int frame) {
  if (frame == frame_ || current_ < 0) return;
  frame_ = frame;
  const SpriteClip& c = clips[current_];
  if (!owner || !owner->sprite || c.frames.empty()) return;
  const int id = owner->sprite->collection ? owner->sprite->collection->find(c.frames[frame]) : -1;
  if (id >= 0) owner->sprite->spriteId = id;  // frames are not traced: they change many times a second
}

void SpriteAnimator::advance(float dt) {
  if (!playing_ || current_ < 0) return;
  const SpriteClip& c = clips[current_];
  const int n = static_cast<int>(c.frames.size());
  time_ += dt;
  // Zero for no frames or no positive fps: a once-clip then ends on its next advance, a looping
  // one keeps its frame.
  const float length = n > 0 && c.fps > 0 ? static_cast<float>(n) / c.fps : 0;
  if (c.loop) {
    // Four frames at 10 fps last 0.4 s, so time 0.95 wraps to 0.15 and shows frame 1.
    if (length > 0) showFrame(static_cast<int>(std::fmod(time_, length) * c.fps) % n);
    return;
  }
  if (time_ + 1e-6f < length) {
    showFrame(std::min(n - 1, static_cast<int>(time_ * c.fps)));
    return;
  }
  if (n > 0) showFrame(n - 1);
  // Cleared before the handler runs, so a Play() inside it is not undone.
  playing_ = false;
  if (!completed_) return;
  // The handler may replace itself or play another clip; keep what it needs alive here.
  Completed fn = completed_;
  Behaviour* who = handlerOwner_;
  const std::string label = handlerLabel_;
  if (owner && owner->hasRuntime()) {
    Runtime& rt = owner->runtime();
    if (who && who->removed()) return;
    rt.traceCall(who ? std::string_view(who->classInfo().name) : "SpriteAnimator", label, CallVia::Direct);
    rt.dispatch(who ? std::string_view(who->classInfo().name) : "SpriteAnimator", label, [&] { fn(*this, c); });
  } else {
    fn(*this, c);
  }
}

}  // namespace lr
