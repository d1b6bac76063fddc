// The brush's contact sensor in stage 6, on the brush's child "bcollider": while it touches
// the laptop it raises the paint layer's opacity by 0.005 a physics step and keeps the
// paint sound "wp" playing; leaving the laptop stops the sound.
#pragma once

#include "platform/scene/behaviour.h"

namespace lr::game {

class s6_col : public Behaviour {
  LR_COMPONENT(s6_col)
 public:
  void onTriggerStay(GameObject& other) override;
  void onTriggerExit(GameObject& other) override;

 private:
  bool brushOnLaptop(const GameObject& other) const;
};

}  // namespace lr::game
