// The finish screen (scene 8): the laptop in the colour and with the wallpaper chosen in
// stage 6, a celebration, and the rate, home and replay buttons bouncing in.
#pragma once

#include "platform/scene/runtime.h"

namespace lr::game {

class s8 : public Behaviour {
  LR_COMPONENT(s8)
 public:
  ObjectRef lap;  // sprite from a collection holding "green", "redd" and "pink"
  ObjectRef home;
  ObjectRef replay;
  ObjectRef rate;

  void start() override;
  void goh();
  void gor();
  void rateus();
};

}  // namespace lr::game
