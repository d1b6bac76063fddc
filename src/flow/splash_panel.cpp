/*
 * Waits in a coroutine, then opens stage 1 without going through the loading scene, so
 * GameManager's sceneNumber is not used.
 */
#include "flow/splash_panel.h"

#include "flow/game_manager.h"
#include "platform/scene/field_codec.h"

namespace lr::game {

const ClassInfo& SplashPanel::info() {
  static const ClassInfo ci = ClassBuilder<SplashPanel>("SplashPanel").build();
  return ci;
}

void SplashPanel::start() { StartCoroutine(changeScene(), "changeScene"); }

Routine SplashPanel::changeScene() {
  co_await wait(3);
  rt().LoadScene(SceneIndex::Stage1);
}

}  // namespace lr::game
