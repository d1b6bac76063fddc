/*
 * Hands the flow components' class descriptions to the registry; a new component class needs its
 * own line here.
 */
#include "flow/register_flow.h"

#include "flow/loading_scene.h"
#include "flow/mainmenu.h"
#include "flow/s8.h"
#include "flow/screen_cover.h"
#include "flow/splash_panel.h"

namespace lr::game {

void registerFlowClasses(ClassRegistry& r) {
  r.add(LoadingScene::info());
  r.add(SplashPanel::info());
  r.add(mainmenu::info());
  r.add(s8::info());
  r.add(ScreenCover::info());
}

}  // namespace lr::game
