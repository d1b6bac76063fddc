// The last stage: three taps on "button", each running one short cycle in which the
// character bobs and `bb` grows and flies off; after the third tap the stage ends.
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"
#include "platform/scene/object_id.h"

namespace lr::game {

class s7 : public Behaviour {
  LR_COMPONENT(s7)
 public:
  ObjectRef bg, chr, bb;  // set by the scene file
  int32_t i = 0;          // taps on "button" so far
  bool done = true;       // true until the stage end has run

  void start() override;
  void update() override;  // the stage-end check
  void b1p();              // tap on "button"
  void step1();            // the character stops bobbing
  void step2();            // `bb` flies off
  void step3();            // `bb` reset, "button" back
  void step4();            // the stage-complete sequence
  void gonext();
};

}  // namespace lr::game
