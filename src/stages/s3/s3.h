// Stage 3: two tools, one after the other, each dragged into its working window where it
// works for 3 s; then a part fitted into its slot.
#pragma once

#include <string_view>

#include "platform/scene/behaviour.h"
#include "platform/scene/object_id.h"

namespace lr::game {

class s3 : public Behaviour {
  LR_COMPONENT(s3)
 public:
  ObjectRef t1, t2, t3;  // the two tools and the part

  void start() override;
  void step1();
  void step2();
  void wm1();   // the first tool snapped into its window
  void wm2();   // ... and has worked for 3 s
  void step3();
  void step4();
  void wwm1();  // the second tool snapped into its window
  void wwm2();  // ... and has worked for 3 s
  void step5();
  void step6();
  void step7();
  void gonext();

 private:
  void bounceIn(ObjectRef obj, std::string_view then);
  void startWork(std::string_view spinner, std::string_view done);
  void endWork(ObjectRef tool, std::string_view hint, std::string_view spinner, std::string_view then);
};

}  // namespace lr::game
