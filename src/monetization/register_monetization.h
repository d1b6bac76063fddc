// Registration of this module's component classes, so scene files can name them.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

// The ad mediator and cross-promotion classes, and the ad facade's start-up hook.
void registerMonetizationClasses(ClassRegistry& r);

}  // namespace lr::game
