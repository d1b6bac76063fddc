#include "game/register.h"
#include "monetization/ad_handler.h"

namespace lr::game {

// The ad facade is static; it only brings its start-up hook. The mediator component will add itself here.
void registerMonetizationClasses(ClassRegistry& r) {
  r.addStartupHook([](Runtime&) { OrvanAdHandler::RunOnStart(); });
}

}  // namespace lr::game
