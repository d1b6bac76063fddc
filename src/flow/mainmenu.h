// The main menu (scene 0): the title and the play and rate buttons enter, play leads to
// stage 1, rate opens the store page, a panel shows the privacy policy, and the back key
// slides in an exit dialog.
#pragma once

#include "platform/scene/runtime.h"

namespace lr::game {

class mainmenu : public Behaviour {
  LR_COMPONENT(mainmenu)
 public:
  ObjectRef Policy;     // privacy-policy panel, inactive while closed
  ObjectRef CloseBtns;  // its close button, inactive while closed
  bool check = false;   // idle: the back key may open the exit dialog
  ObjectRef title;
  ObjectRef play;
  ObjectRef rate;

  void start() override;
  void update() override;
  void step1();
  void step2();
  void gonext();
  void rateus();
  void PrivacyPolicy();
  void CloseBtn();
  void yes();
  void no();
  void ShowBanner();

 private:
  void openExitDialog();
  // The tap buttons of "play" and "rate" and the "PrivacyPolicies" button.
  void setMenuButtons(bool enabled);
  void moveDialog(float x);
};

}  // namespace lr::game
