// Stage 5: two parts fitted into their slots, then a button that starts a counter running
// up to 200.
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"
#include "platform/scene/object_id.h"
#include "platform/scene/routine.h"

namespace lr::game {

class s5 : public Behaviour {
  LR_COMPONENT(s5)
 public:
  ObjectRef box;     // slides in after both parts are fitted
  ObjectRef button;  // its tap button calls b1p
  // First the number of the part being fitted (1, 2), then, from 3 on, the counter.
  int32_t i = 0;
  ObjectRef count;  // the counter's text

  void start() override;
  void move();
  void add();
  void boxm();
  void bm();
  void b1p();
  // One step of the count; each step starts the next until the count passes 200.
  Routine countdown(float duration);
  void step4();
  void gonext();
};

}  // namespace lr::game
