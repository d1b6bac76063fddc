/*
 * Holds the two endings a stage controller can call. Both find their objects by name through the
 * calling behaviour, so its scene must contain "click", "ends", "end" and "next".
 */
#include "stages/framework/stage.h"

#include "flow/game_manager.h"

namespace lr::game {

void goToScene(Behaviour& from, int nextScene) {
  from.find("click").mustAudio().Play();
  // The number travels in GameManager because LoadScene is only told to open the loading scene.
  GameManager::Instance().sceneNumber = nextScene;
  from.rt().LoadScene(SceneIndex::Loading);
}

void StageCompleteSequence(Behaviour& controller, float x, float y) {
  controller.find("ends").mustAudio().Play();
  controller.find("end").mustParticles().Play();
  TweenEngine& tw = controller.rt().tweens();
  GameObject& next = controller.find("next");
  tw.MoveTo(next, {.x = x,
                   .y = y,
                   .time = 2.1f,
                   .delay = 1,
                   .ease = Ease::easeOutBounce,
                   .oncomplete = "",
                   .oncompletetarget = controller.gameObject().id()});
  tw.ScaleTo(next, {.x = 1.4f, .y = 1.2f, .time = 0.9f, .ease = Ease::easeInBounce, .looptype = LoopType::pingPong});
}

}  // namespace lr::game
