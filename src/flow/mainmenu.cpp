/*
 * Runs the menu as a chain of tweens followed by button handlers. start() moves the title in, and
 * the end of that move calls step1, whose last move calls step2. The flag check guards the back
 * key: the exit dialog, the policy panel and leaving for stage 1 clear it, and no() and CloseBtn()
 * set it again. Whatever disables the buttons has to be paired with the handler that enables them.
 */
#include "flow/mainmenu.h"

#include "effects/attention.h"
#include "flow/game_manager.h"
#include "flow/store_page.h"
#include "monetization/ad_handler.h"
#include "platform/scene/field_codec.h"

namespace lr::game {

const ClassInfo& mainmenu::info() {
  // The tweens in start() and step1() name step1 and step2 as text, and autoplay looks for buttons
  // bound to "gonext", "no" and "CloseBtn", so a rename has to be made in those places too.
  static const ClassInfo ci = ClassBuilder<mainmenu>("mainmenu")
                                  .field("Policy", &mainmenu::Policy)
                                  .field("CloseBtns", &mainmenu::CloseBtns)
                                  .field("check", &mainmenu::check)
                                  .field("title", &mainmenu::title)
                                  .field("play", &mainmenu::play)
                                  .field("rate", &mainmenu::rate)
                                  .method("step1", &mainmenu::step1)
                                  .method("step2", &mainmenu::step2)
                                  .method("gonext", &mainmenu::gonext)
                                  .method("rateus", &mainmenu::rateus)
                                  .method("PrivacyPolicy", &mainmenu::PrivacyPolicy)
                                  .method("CloseBtn", &mainmenu::CloseBtn)
                                  .method("yes", &mainmenu::yes)
                                  .method("no", &mainmenu::no)
                                  .method("ShowBanner", &mainmenu::ShowBanner)
                                  .build();
  return ci;
}

void mainmenu::start() {
  check = true;
  rt().setFullScreen(false);
  OrvanAdHandler::initializeSDK(true);
  rt().prepareScene(SceneIndex::Loading);  // where the menu goes next
  rt().tweens().MoveTo(get(title), {.x = 0.61f,
                                    .y = 0.31f,
                                    .time = 2,
                                    .ease = Ease::easeOutElastic,
                                    .oncomplete = "step1",
                                    .oncompletetarget = gameObject().id()});
}

void mainmenu::update() {
  rt().setOrientationLandscapeLeft();
  // While check is false the key does nothing, so a second press does not open the dialog again,
  // and no dialog opens over the policy panel.
  if (check && rt().backKeyUp()) openExitDialog();
}

void mainmenu::openExitDialog() {
  // Cleared first so that later frames do not open the dialog again; no() undoes each step of this
  // method.
  check = false;
  get(rate).mustTapButton().setEnabled(false);
  get(play).mustTapButton().setEnabled(false);
  moveDialog(0);
  find("PrivacyPolicies").mustButton().setInteractable(false);
}

void mainmenu::step1() {
  TweenEngine& tw = rt().tweens();
  tw.MoveTo(get(play), {.x = 2.518581f, .y = -1.621764f, .time = 1, .ease = Ease::easeOutBounce});
  // This move ends last, 0.7 + 1 = 1.7 s after step1 begins, so it is the one that carries the
  // call to step2. The play button's move is over by 1 s.
  tw.MoveTo(get(rate), {.x = -4.03f,
                        .y = -1.77f,
                        .time = 1,
                        .delay = 0.7f,
                        .ease = Ease::easeOutBounce,
                        .oncomplete = "step2",
                        .oncompletetarget = gameObject().id()});
}

void mainmenu::step2() {
  // 1080 degrees is three full turns, so the end angle is the same as 0 and a button that starts
  // upright loops without a visible jump.
  rt().tweens().RotateTo(find("rate"),
                         {.z = 1080, .time = 5, .delay = 0.1f, .ease = Ease::easeOutElastic, .looptype = LoopType::loop});
  // Added here and not in start(), so that the effect begins only after the play button's entrance
  // move.
  rt().AddComponent<ButtonEffect>(get(play));
}

void mainmenu::gonext() {
  find("click").mustAudio().Play();
  // Buttons and back key are shut off before the load, so a second tap or a back press cannot act
  // while the menu is being left.
  setMenuButtons(false);
  check = false;
  // Has to be set before the loading scene starts: that scene reads it once to prepare the
  // pictures and again to open the scene when the bar is full.
  GameManager::Instance().sceneNumber = SceneIndex::Stage1;
  rt().LoadScene(SceneIndex::Loading);
}

void mainmenu::rateus() { openStorePage(*this); }

void mainmenu::PrivacyPolicy() {
  get(Policy).SetActive(true);
  get(CloseBtns).SetActive(true);
  check = false;
  setMenuButtons(false);
}

void mainmenu::CloseBtn() {
  get(Policy).SetActive(false);
  get(CloseBtns).SetActive(false);
  // The buttons and the flag come back together, as PrivacyPolicy() took them away together.
  setMenuButtons(true);
  check = true;
}

void mainmenu::yes() {
  find("click").mustAudio().Play();
  rt().Quit();
}

void mainmenu::no() {
  check = true;
  get(rate).mustTapButton().setEnabled(true);
  get(play).mustTapButton().setEnabled(true);
  find("click").mustAudio().Play();
  moveDialog(9);
  find("PrivacyPolicies").mustButton().setInteractable(true);
}

void mainmenu::ShowBanner() { OrvanAdHandler::showBanner(); }

// Finds the three objects by name and not through the play and rate fields, so their names in the
// scene must stay as they are.
void mainmenu::setMenuButtons(bool enabled) {
  find("play").mustTapButton().setEnabled(enabled);
  find("rate").mustTapButton().setEnabled(enabled);
  find("PrivacyPolicies").mustButton().setInteractable(enabled);
}

// Opening passes 0 and dismissing passes 9, which moves the dialog aside to the right; it stays
// active in both places.
void mainmenu::moveDialog(float x) {
  rt().tweens().MoveTo(find("d"), {.x = x, .y = 0, .time = 1.5f, .ease = Ease::easeOutElastic});
}

}  // namespace lr::game
