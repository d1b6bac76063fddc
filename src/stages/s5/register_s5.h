// Registration of this module's component classes, so scene files can name them.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

// Stage 5's controller.
void registerStage5Classes(ClassRegistry& r);

}  // namespace lr::game
