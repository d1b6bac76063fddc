// The idle hint: after `idle` seconds without a touch, a hand shows the next action - from a
// tool or part to its target, or a tap on a button - and again every `repeat` seconds until
// the next touch, which hides it at once. The scene gives the steps as two lists of the same
// length, `from` and `to` (null for a tap); the hand shows the first step whose `from`
// answers a touch now (an enabled tap button, an interactable UI button or a drag
// component), is shown (sprite alpha above 0.5) and on screen, and whose `to`, when it has
// one, is active and not shrunk away. The component knows nothing else of the stage.
//
// The hand is a sprite without a collider, so it never takes a press; it moves by this
// component's own update (no tweens), and each showing writes one trace line
// {"ev":"hint","from":NAME,"to":NAME} ("to" left out for a tap). Where the hand would
// reach below the screen it hangs from above, pointing down. In a drag the `ghost`,
// when the scene gives one, carries a faint copy of the `from` object's picture under the finger.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace lr::game {

class IdleHint : public Behaviour {
  LR_COMPONENT(IdleHint)
 public:
  ObjectRef hand;
  ObjectRef ghost;  // optional: a sprite that shows a faint copy of the object carried in a drag
  std::vector<ObjectRef> from;
  std::vector<ObjectRef> to;
  float idle = 6;    // seconds without a touch before the first showing
  float repeat = 6;  // seconds from one showing's start to the next

  void start() override;
  void update() override;

  // Length of one showing of the hand, seconds.
  static constexpr float kShowTime = 2.3f;

 private:
  // Whether step i can be shown now; the first such step is the one the hand shows, or -1.
  bool usable(size_t i) const;
  int nextStep() const;
  bool isDrag(size_t i) const { return i < to.size() && to[i]; }
  void show(size_t i);
  bool shown(const GameObject& o) const;
  void place(float t);
  void hideHand();

  float sinceTouch_ = 0;  // seconds since the pointer was last down
  float due_ = 0;         // sinceTouch_ at which the next showing may start
  float shownAt_ = 0;     // sinceTouch_ at which the current showing started
  int step_ = -1;         // the step being shown, -1 while the hand is hidden
  Vec3 handScale_{1, 1, 1};
  bool flip_ = false;  // the hand hangs from above: what it shows is too near the bottom edge
};

}  // namespace lr::game
