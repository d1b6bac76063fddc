// Stage 2: four tools in turn, each brought in by its own button: dusting with "t1",
// cleaning three spots with "t2", drying three spots with "t3", rubbing with "t4". Progress
// lives in the scene objects (opacities and x scales); the per-frame checks end each task.
#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/object_id.h"

namespace lr {
class GameObject;
}

namespace lr::game {

class s2 : public Behaviour {
  LR_COMPONENT(s2)
 public:
  ObjectRef b1, b2, b3, b4;  // the tool buttons
  ObjectRef t1, t2, t3, t4;  // the tools
  ObjectRef dust;            // check A removes a drag component from it, if it has one
  bool dg = true;            // dusting not yet complete
  bool rg = true;            // cleaning not yet complete
  bool pg = true;            // drying not yet complete
  bool sg = true;            // rubbing not yet complete

  void start() override;
  void update() override;  // the completion checks A, B, C, D

  // Chain K: slide-in step, ready step, tap handler, tool-ready step.
  void step1();
  void step01();
  void b1p();
  void step2();
  void step3();
  void step02();
  void b2p();
  void step4();
  void step5();
  void step03();
  void b3p();
  void step6();
  void step7();
  void step04();
  void b4p();
  void step8();
  void step9();  // stage end

  // Called by the tools' sensors with the spot they touched.
  void cleaner(GameObject& gg);
  void cl2();
  void dry(GameObject& gg);
  void dry2();

  void gonext();

 private:
  void slideIn(ObjectRef button, const char* ready);
  void ready(ObjectRef button);
  void buttonsOff();  // the tap sound, then every button disabled
  void tapped(ObjectRef button, ObjectRef tool, const char* toolReady);
  void makeDraggable(ObjectRef tool);
  void leave(ObjectRef tool, const char* then);
  void removeDrag(ObjectRef tool);
};

}  // namespace lr::game
