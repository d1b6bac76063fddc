// Registration of the game's component classes, so scene files can name them. Each module
// declares and registers its own classes; registerGameClasses registers them all.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

void registerGameClasses(ClassRegistry& r);

}  // namespace lr::game
