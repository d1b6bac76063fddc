// Registration of this module's component classes, so scene files can name them.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

// The loading scene, splash panel, main menu, finish screen and screen cover.
void registerFlowClasses(ClassRegistry& r);

}  // namespace lr::game
