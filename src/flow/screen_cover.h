// Placed on a panel that covers the scene (the privacy panel): while the panel's object is
// active it tells the runtime the screen is covered, so that in family mode the ad layer puts
// no banner over it. The panel's own controller shows and hides it as before.
#pragma once

#include "platform/scene/runtime.h"

namespace lr::game {

class ScreenCover : public Behaviour {
  LR_COMPONENT(ScreenCover)
 public:
  void onEnable() override { cover(true); }
  void onDisable() override { cover(false); }
  void onDestroy() override { cover(false); }

 private:
  void cover(bool on);
  bool covering_ = false;
};

}  // namespace lr::game
