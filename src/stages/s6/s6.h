// Stage 6: the player picks one of three colours, rubs the laptop with the brush until the
// paint layer over it is fully opaque, and chooses a wallpaper for its screen. The stage
// loops: after the first wallpaper pick the box comes back after every paint job and
// every wallpaper tap, until "next" is tapped.
#pragma once

#include <string_view>

#include "platform/scene/behaviour.h"

namespace lr::game {

class s6 : public Behaviour {
  LR_COMPONENT(s6)
 public:
  ObjectRef buttons;    // the row of the three colour buttons
  ObjectRef wallpaper;  // the laptop's screen; its collection also holds the brush sprites
  ObjectRef wb;         // the wallpaper button
  ObjectRef brush;
  ObjectRef lp;         // the paint layer over the laptop; its opacity is the paint progress
  ObjectRef box;        // the paint box
  ObjectRef lo;         // open box
  ObjectRef lc;         // closed box
  int i = 0;            // wallpaper shown, 1 to 3; 0 until the first pick
  bool pd = true;       // the completion check is armed

  void start() override;
  void update() override;  // the completion check

  void bxm();
  void bxp();
  void bm();
  void bxc();
  void b1p();
  void b2p();
  void b3p();
  void add();
  void wm();
  void wmm();
  void wp();
  void step4();
  void gonext();

 private:
  // The colour buttons: `cs` 1, 2 or 3.
  void pickColour(int cs);
  // A call of one of this controller's own steps, recorded in the trace like a call by name.
  void step(void (s6::*fn)(), std::string_view name);
  // Every move of the stage: world x and y, 1 s, easeOutBounce; `then` "" calls nothing.
  void moveTo(ObjectRef target, float x, float y, const char* then, float delay = 0);
};

}  // namespace lr::game
