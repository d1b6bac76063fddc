// Contact sensor of the stage 2 tools, on "bcollider" (tool 1), "scollider" (tool 2),
// "dcollider" (tool 3) and on "t4" itself. What a contact does depends on the sensor's own
// name and on the name or tag of the other object.
#pragma once

#include "platform/scene/behaviour.h"

namespace lr::game {

class s2_col : public Behaviour {
  LR_COMPONENT(s2_col)
 public:
  void onTriggerEnter(GameObject& other) override;  // a spot touched: one cleaning or drying step
  void onTriggerStay(GameObject& other) override;   // dusting and rubbing, once per physics step
  void onTriggerExit(GameObject& other) override;
};

}  // namespace lr::game
