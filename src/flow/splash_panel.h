// A splash screen: opens build index 1 directly, 3 s after its scene starts. No scene of the
// build holds it.
#pragma once

#include "platform/scene/runtime.h"

namespace lr::game {

class SplashPanel : public Behaviour {
  LR_COMPONENT(SplashPanel)
 public:
  void start() override;
  Routine changeScene();
};

}  // namespace lr::game
