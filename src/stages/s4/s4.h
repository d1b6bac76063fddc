// Stage 4: three parts fitted into their slots one after another, then a tool that works
// along the path "yes".
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace lr::game {

class s4 : public Behaviour {
  LR_COMPONENT(s4)
 public:
  int32_t i = 0;  // the object in play is "t" + i: 1 to 3 the parts, 4 the tool

  void start() override;
  void move();  // the next object slides in
  void add();
  void step1();
  void step2();
  void step3();
  void step4();
  void gonext();
};

}  // namespace lr::game
