#include "monetization/register_monetization.h"

#include "monetization/ad_calls.h"
#include "monetization/ad_handler.h"
#include "monetization/cp_manager.h"
#include "monetization/cp_promotion.h"
#include "monetization/cp_tile.h"

namespace lr::game {

// The ad facade is static; it only brings its start-up hook.
void registerMonetizationClasses(ClassRegistry& r) {
  r.addStartupHook([](Runtime&) { OrvanAdHandler::RunOnStart(); });
  r.add(AdCalls::info());
  r.add(cpManager::info());
  r.add(LoadCp::info());
  r.add(CrossPromotion::info());
  r.add(DisableAdUi::info());
}

}  // namespace lr::game
