// Stage 1: the lamp swings over the broken laptop; one tap on the laptop plays its clip,
// then a spark runs along the path "go", bursts, "ss" grows and "next" comes in.
#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/object_id.h"

namespace lr {
class SpriteAnimator;
struct SpriteClip;
}  // namespace lr

namespace lr::game {

class s1 : public Behaviour {
  LR_COMPONENT(s1)
 public:
  ObjectRef lamp;
  ObjectRef laptop;
  ObjectRef spark;

  void start() override;
  void moverdand();  // one swing of the lamp to a random angle; its completion swings again
  void b1p();        // tap on the laptop
  // Completion handler of the laptop's clip; both arguments are ignored.
  void stop(SpriteAnimator& args1, const SpriteClip& args2);
  void step1();  // the spark has arrived
  void movenext();
  void gonext();

 private:
  // Only the first tap on the laptop counts: a second one would restart the clip and the
  // spark's run, and the first arrival would destroy the spark under the second run.
  bool tapped_ = false;
};

}  // namespace lr::game
