// The loading scene between every two scenes: shows the large rectangle banner, has the host
// get the next scene's pictures ready, fills the bar in two halves of 2 s, asks for an
// interstitial on every second pass, then opens the scene GameManager.sceneNumber names.
#pragma once

#include <string_view>

#include "platform/scene/runtime.h"

namespace lr::game {

class LoadingScene : public Behaviour {
  LR_COMPONENT(LoadingScene)
 public:
  ObjectRef fillBar;    // UI image filled from 0 to 1
  ObjectRef loading;    // UI image hidden when the device is online
  ObjectRef loadingAd;  // UI image shown when the device is online

  void start() override;
  void FillBarFilling();
  void ComplateLoading();

 private:
  void firstHalfFilled();
  void barFilled();
  // A linear 2 s fill of the bar to `to`; `then` runs through the dispatch boundary under `label`.
  void fill(UiImage& bar, float to, void (LoadingScene::*then)(), std::string_view label);
};

}  // namespace lr::game
