// Registration of this module's component classes, so scene files can name them.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

// The attention effects, scrolling backgrounds, sound components, idle hint and touch answer.
void registerEffectsClasses(ClassRegistry& r);

}  // namespace lr::game
