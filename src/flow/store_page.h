// The rate buttons of the menu and the finish screen: a click, then the game's store page.
#pragma once

#include "platform/scene/runtime.h"

namespace lr::game {

inline void openStorePage(Behaviour& from) {
  from.find("click").mustAudio().Play();
  from.rt().OpenURL(LR_STORE_URL);
}

}  // namespace lr::game
