#include "flow/loading_scene.h"

#include "flow/game_manager.h"
#include "monetization/ad_handler.h"
#include "platform/scene/field_codec.h"

namespace lr::game {

const ClassInfo& LoadingScene::info() {
  static const ClassInfo ci = ClassBuilder<LoadingScene>("LoadingScene")
                                  .field("fillBar", &LoadingScene::fillBar)
                                  .field("loading", &LoadingScene::loading)
                                  .field("loadingAd", &LoadingScene::loadingAd)
                                  .method("FillBarFilling", &LoadingScene::FillBarFilling)
                                  .method("ComplateLoading", &LoadingScene::ComplateLoading)
                                  .build();
  return ci;
}

void LoadingScene::start() {
  if (rt().internetReachability() != Reachability::NotReachable) {
    get(loadingAd).mustImage().setEnabled(true);
    get(loading).mustImage().setEnabled(false);
  }
  OrvanAdHandler::showMREC();
  // The 4 s of the bar are time to get the next scene's pictures ready.
  rt().prepareScene(GameManager::Instance().sceneNumber);
  FillBarFilling();
}

void LoadingScene::FillBarFilling() {
  UiImage& bar = get(fillBar).mustImage();
  bar.setFillAmount(0);
  fill(bar, 0.5f, &LoadingScene::firstHalfFilled, "FillBarFilling");
}

void LoadingScene::ComplateLoading() { fill(get(fillBar).mustImage(), 1, &LoadingScene::barFilled, "ComplateLoading"); }

void LoadingScene::firstHalfFilled() {
  rt().traceCall(info().name, "ComplateLoading", CallVia::Tween);
  ComplateLoading();
  const int32_t passes = ++GameManager::Instance().currentaddnumber;
  if (passes % 2 == 0) OrvanAdHandler::showSuccessInterstitial();
}

void LoadingScene::barFilled() {
  OrvanAdHandler::hideMREC();
  rt().LoadScene(GameManager::Instance().sceneNumber);
}

// Value tweens call back directly rather than by method name, so the callback brings its
// own dispatch boundary: a failed lookup ends the step with an error line, as anywhere else.
void LoadingScene::fill(UiImage& bar, float to, void (LoadingScene::*then)(), std::string_view label) {
  rt().tweens().ValueTo(gameObject(), bar, to, 2, Ease::linear,
                        [this, then, label] { rt().dispatch(info().name, label, [&] { (this->*then)(); }); });
}

}  // namespace lr::game
